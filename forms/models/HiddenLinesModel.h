/*
 * Presents pieces of one shared string as table rows. reset() supplies the string, the lines'
 * places and their numbers; after that the view pulls single cells through data().
 */
#pragma once

#include "model/MultiByte.h"
#include "text/Utf8.h"

#include <QAbstractTableModel>

#include <string>
#include <vector>

// The lines as two read-only columns: line number and text. A row is read
// only when it is shown.
class HiddenLinesModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    void reset(const std::string *otherLines, std::vector<table::LinePlace> places,
               const std::vector<std::size_t> *lineNumbers, table::Encoding encoding);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // Borrowed, as the line numbers are: both must stay alive and unchanged while rows are shown,
    // because the places are offsets into this very string.
    const std::string *m_otherLines = nullptr;
    std::vector<table::LinePlace> m_places;
    const std::vector<std::size_t> *m_lineNumbers = nullptr;
    table::Encoding m_encoding = table::Encoding::Windows1250;
};
