/*
 * Sets up Qt and then Google Benchmark. The message handler and the platform variable must be in
 * place before QApplication is built, so prepared does that work inside m_app's initializer.
 */
#include "WindowBenchmark.h"

#include <benchmark/benchmark.h>

#include <cstdio>

WindowBenchmark::WindowBenchmark(int &argc, char **argv) : m_app(prepared(argc), argv)
{
    // QApplication has already taken its own arguments out of argc and argv.
    benchmark::Initialize(&argc, argv);
    m_unknownArguments = benchmark::ReportUnrecognizedArguments(argc, argv);
}

int &WindowBenchmark::prepared(int &argc)
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (!message.contains(QLatin1String("propagateSizeHints")))
            std::fprintf(stderr, "%s%s\n", type == QtWarningMsg ? "warning: " : "", qPrintable(message));
    });
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return argc;
}
