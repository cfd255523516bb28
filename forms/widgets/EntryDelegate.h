#pragma once

#include <QStyledItemDelegate>

#include <functional>

class MultiByteModel;

// The editors of the multi-byte entries list. Keys are typed as hex digits,
// texts in the table's encoding: what neither can hold is refused as it is
// typed. A key that another entry has is refused too, and `refused` says
// which entry has it (or, empty, that the key typed is free again).
class EntryDelegate : public QStyledItemDelegate
{
public:
    EntryDelegate(const MultiByteModel *model, std::function<void(const QString &)> refused, QObject *parent);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;

private:
    const MultiByteModel *m_model;
    std::function<void(const QString &)> m_refused;
};
