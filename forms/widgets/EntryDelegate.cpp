/*
 * Supplies the editors of the entries list and checks their text as it is typed. createEditor()
 * takes the base class's editor and, if it is a line edit, gives it a validator that knows the
 * cell's row and column. validate() asks the model whether the text fits, and reports the holder
 * of a taken key through the callback. The same callback gets an empty string when an editor
 * closes, so no message outlives its editor.
 */
#include "widgets/EntryDelegate.h"

#include "text/HexDigits.h"
#include "models/MultiByteModel.h"
#include "text/TextCodec.h"

#include <QLineEdit>
#include <QValidator>

namespace {

// One cell of the list as it is typed.
class EntryValidator : public QValidator
{
public:
    EntryValidator(const QModelIndex &index, const MultiByteModel *model,
                   std::function<void(const QString &)> refused, QObject *parent)
        : QValidator(parent), m_column(index.column()), m_row(index.row()), m_model(model),
          m_refused(std::move(refused))
    {
    }

    State validate(QString &input, int &) const override
    {
        if (m_column != MultiByteModel::KeyColumn)
            return TextCodec::canEncode(input, m_model->encoding()) ? Acceptable : Invalid;
        // Hex digits, after a "$" for a control code.
        for (qsizetype i = 0; i < input.size(); ++i)
            if (table::HexDigitOf(input[i].toLatin1()) < 0 && !(i == 0 && input[i] == QLatin1Char('$')))
                return Invalid;
        const auto key = MultiByteModel::keyFromDigits(input);
        // The row's own key must not count as taken: if the entry has 8A, typing 8a back skips the
        // search.
        const QString own = m_model->index(m_row, MultiByteModel::KeyColumn).data().toString();
        const auto holder = key && input.compare(own, Qt::CaseInsensitive) != 0
                                ? m_model->otherEntryWithKey(*key, m_row)
                                : std::nullopt;
        m_refused(holder ? QStringLiteral("Klucz %1 ma już wpis nr %2: %3")
                               .arg(input.toUpper())
                               .arg(holder->entry + 1)
                               .arg(holder->line)
                         : QString());
        // A line edit keeps Intermediate text, so typing can go on from a taken key or from digits
        // that make no key yet, but it does not count as acceptable input.
        return key && !holder ? Acceptable : Intermediate;
    }

private:
    int m_column;
    int m_row;
    const MultiByteModel *m_model;
    std::function<void(const QString &)> m_refused;
};

} // namespace

EntryDelegate::EntryDelegate(const MultiByteModel *model, std::function<void(const QString &)> refused,
                             QObject *parent)
    : QStyledItemDelegate(parent), m_model(model), m_refused(std::move(refused))
{
    connect(this, &QAbstractItemDelegate::closeEditor, this, [this] { m_refused(QString()); });
}

QWidget *EntryDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The validator is a child of the line edit and is deleted with it.
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setValidator(new EntryValidator(index, m_model, m_refused, line));
    return editor;
}
