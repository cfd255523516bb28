#include "widgets/FixedRowTableView.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <map>

namespace {

// Rows made up as they are asked for, a text of their own where one was
// set: a list of millions costs nothing to make.
class LongModel : public QAbstractTableModel
{
public:
    explicit LongModel(int rows) : m_rows(rows) {}

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        const auto set = m_set.find({index.row(), index.column()});
        return set != m_set.end() ? set->second : QStringLiteral("%1:%2").arg(index.row()).arg(index.column());
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::EditRole)
            return false;
        m_set[{index.row(), index.column()}] = value.toString();
        emit dataChanged(index, index);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        const Qt::ItemFlags flags = QAbstractTableModel::flags(index);
        return index.isValid() ? flags | Qt::ItemIsEditable : flags;
    }

    void append(int count)
    {
        beginInsertRows({}, m_rows, m_rows + count - 1);
        m_rows += count;
        endInsertRows();
    }
    void removeFromEnd(int count)
    {
        beginRemoveRows({}, m_rows - count, m_rows - 1);
        m_rows -= count;
        endRemoveRows();
    }

private:
    int m_rows;
    std::map<std::pair<int, int>, QString> m_set;
};

constexpr int Rows = 5'000'000;

} // namespace

// The view of long lists: keys, clicks and scrolling reach every row,
// edits go through the delegate, and rows added or removed are followed.
class TestFixedRowTableView : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_model = std::make_unique<LongModel>(Rows);
        m_view = std::make_unique<FixedRowTableView>();
        m_view->setModel(m_model.get());
        m_view->setSelectionMode(QAbstractItemView::SingleSelection);
        m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_view->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
        m_view->resize(300, 200);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        m_view->setFocus();
    }

    void cleanup()
    {
        m_view.reset();
        m_model.reset();
    }

    void keysMoveTheCurrentCellIntoSight_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QPoint>("from");   // (column, row)
        QTest::addColumn<QPoint>("to");
        QTest::newRow("down") << int(Qt::Key_Down) << 0 << QPoint(0, 0) << QPoint(0, 1);
        QTest::newRow("up at the top") << int(Qt::Key_Up) << 0 << QPoint(1, 0) << QPoint(1, 0);
        QTest::newRow("down at the bottom") << int(Qt::Key_Down) << 0 << QPoint(0, Rows - 1) << QPoint(0, Rows - 1);
        QTest::newRow("right") << int(Qt::Key_Right) << 0 << QPoint(0, 7) << QPoint(1, 7);
        QTest::newRow("right at the last column") << int(Qt::Key_Right) << 0 << QPoint(1, 7) << QPoint(1, 7);
        QTest::newRow("left") << int(Qt::Key_Left) << 0 << QPoint(1, 2'500'000) << QPoint(0, 2'500'000);
        QTest::newRow("home") << int(Qt::Key_Home) << 0 << QPoint(1, 9) << QPoint(0, 9);
        QTest::newRow("end") << int(Qt::Key_End) << 0 << QPoint(0, 9) << QPoint(1, 9);
        QTest::newRow("ctrl+end") << int(Qt::Key_End) << int(Qt::ControlModifier) << QPoint(0, 3) << QPoint(1, Rows - 1);
        QTest::newRow("ctrl+home") << int(Qt::Key_Home) << int(Qt::ControlModifier) << QPoint(1, Rows - 5) << QPoint(0, 0);
        QTest::newRow("page down at the end")
            << int(Qt::Key_PageDown) << 0 << QPoint(0, Rows - 2) << QPoint(0, Rows - 1);
        QTest::newRow("page up at the top") << int(Qt::Key_PageUp) << 0 << QPoint(0, 3) << QPoint(0, 0);
        QTest::newRow("tab to the next row") << int(Qt::Key_Tab) << 0 << QPoint(1, 41) << QPoint(0, 42);
        QTest::newRow("backtab to the row before")
            << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << QPoint(0, 42) << QPoint(1, 41);
    }

    void keysMoveTheCurrentCellIntoSight()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        m_view->setCurrentIndex(m_model->index(from.y(), from.x()));
        QTest::keyClick(m_view.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        const QModelIndex current = m_view->currentIndex();
        QCOMPARE(QPoint(current.column(), current.row()), to);
        expectInSight(current);
        QCOMPARE(m_view->selectionModel()->selectedRows(), QModelIndexList{m_model->index(to.y(), 0)});
    }

    // A page is the rows the view shows whole, down and back up again.
    void pagesMoveByWhatIsShown()
    {
        const int shown = m_view->viewport()->height() / m_view->rowHeight();
        QVERIFY(shown > 2);
        m_view->setCurrentIndex(m_model->index(1000, 0));
        QTest::keyClick(m_view.get(), Qt::Key_PageDown);
        QCOMPARE(m_view->currentIndex().row(), 1000 + shown);
        expectInSight(m_view->currentIndex());
        QTest::keyClick(m_view.get(), Qt::Key_PageUp);
        QTest::keyClick(m_view.get(), Qt::Key_PageUp);
        QCOMPARE(m_view->currentIndex().row(), 1000 - shown);
        expectInSight(m_view->currentIndex());
    }

    // The scroll bar counts rows; a click picks the row drawn under it.
    void aClickPicksTheRowScrolledTo()
    {
        QScrollBar *bar = m_view->verticalScrollBar();
        QCOMPARE(bar->maximum(), Rows - m_view->viewport()->height() / m_view->rowHeight());
        bar->setValue(3'000'000);
        const QPoint third(m_view->horizontalHeader()->sectionViewportPosition(1) + 5,
                           2 * m_view->rowHeight() + m_view->rowHeight() / 2);
        const QModelIndex index = m_view->indexAt(third);
        QCOMPARE(index, m_model->index(3'000'002, 1));
        QCOMPARE(m_view->indexAt(m_view->visualRect(index).center()), index);
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, third);
        QCOMPARE(m_view->currentIndex(), index);
        QCOMPARE(m_view->selectionModel()->selectedRows(), QModelIndexList{m_model->index(3'000'002, 0)});
        // Below the last row there is none.
        bar->setValue(bar->maximum());
        QVERIFY(!m_view->indexAt(QPoint(5, m_view->viewport()->height() + m_view->rowHeight())).isValid());
    }

    void typingEditsTheCurrentCell()
    {
        const QModelIndex far = m_model->index(4'321'000, 1);
        m_view->setCurrentIndex(far);
        QTest::keyClick(m_view.get(), Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(m_view->indexWidget(far));
        QVERIFY(editor);
        QVERIFY(m_view->viewport()->rect().contains(editor->geometry().center()));
        QCOMPARE(editor->text(), QStringLiteral("4321000:1"));
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("nowy"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits what Return ends once control is back in the
        // event loop.
        QTRY_COMPARE(far.data().toString(), QStringLiteral("nowy"));
        QVERIFY(!m_view->indexWidget(far));
    }

    void rowsAddedAndRemovedAreFollowed()
    {
        QScrollBar *bar = m_view->verticalScrollBar();
        const int before = bar->maximum();
        m_model->append(3);
        QCOMPARE(bar->maximum(), before + 3);
        QTest::keyClick(m_view.get(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(m_view->currentIndex().row(), Rows + 2);
        expectInSight(m_view->currentIndex());
        m_model->removeFromEnd(Rows + 3 - 4);
        QCOMPARE(bar->maximum(), 0);
        QCOMPARE(m_view->indexAt(QPoint(5, 3 * m_view->rowHeight() + 1)), m_model->index(3, 0));
        QVERIFY(!m_view->indexAt(QPoint(5, 4 * m_view->rowHeight() + 1)).isValid());
    }

private:
    void expectInSight(const QModelIndex &index)
    {
        const QRect place = m_view->visualRect(index);
        QVERIFY2(m_view->viewport()->rect().contains(place), qPrintable(QStringLiteral("row %1").arg(index.row())));
        QCOMPARE(m_view->indexAt(place.center()), index);
    }

    std::unique_ptr<LongModel> m_model;
    std::unique_ptr<FixedRowTableView> m_view;
};

QTEST_MAIN(TestFixedRowTableView)
#include "test_FixedRowTableView.moc"
