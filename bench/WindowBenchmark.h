#pragma once

#include <QApplication>

// What every window benchmark's main starts with: the offscreen platform
// unless another is asked for, without its notice at each window shown that
// it cannot do what a window manager would; the application; and the
// benchmark's own arguments read.
class WindowBenchmark
{
public:
    WindowBenchmark(int &argc, char **argv);

    // Whether an argument was neither the application's nor the benchmark's
    // (the benchmark has said which).
    bool hasUnknownArguments() const { return m_unknownArguments; }

private:
    static int &prepared(int &argc);

    QApplication m_app;
    bool m_unknownArguments = false;
};
