// Morvane's item editor and item value dialog on a message body that holds
// an array of 100,000 values: the real main window on Qt's offscreen
// platform, driven with the mouse as a user drives it. Each case is timed
// from the click until the window thread has nothing left to do: the click's
// own handling, then every event it posted (the views' layout and the
// paint that shows the result). A case counts only when the pane that shows
// its result was painted after the click.
//
// Cases: selecting a message in the message tree until the item tree is
// shown; the right-click on the array node until its menu is shown; "修改"
// until the value dialog is shown on the array; in the dialog, choosing a
// value row, adding, replacing and deleting a value, choosing a type row;
// and OK until the item tree shows the changed item. Every case runs
// kRepeats times; its median is judged against its target, the slowest run
// is printed beside it.
//
// With --shape=binary, ascii, u4list or nested the message is instead one of
// the shapes a user meets, its encoded body --bytes=N large (default 8 MiB):
// one B item, one A item of one letter, an L of U4 items, a nested list of
// event-report-like children (ItemShapes.h). Cases: selecting it until its
// item tree is shown, and the resident memory that adds against the bytes
// of its text (the first selection); the right-click on its last node;
// "修改" on that node until the value dialog is shown, and OK until the item
// tree shows the change, which stores the whole body again (or, on an item
// of more values than the dialog holds, until its refusal is shown).
//
// Exits 1 when the run fails (a window did not open or shows the wrong
// thing) and 2 when a target is missed. Options: --values=N (default
// 100000), --shape=NAME, --bytes=N, --select-only (a shape's selection
// alone).

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "morvane/app/CMorvaneDoc.h"
#include "morvane/app/MorvaneIds.h"
#include "morvane/app/ViewHints.h"
#include "morvane/ui/CMainFrame.h"
#include "morvane/ui/CMessageDataTreeView.h"
#include "morvane/ui/CMorvaneApp.h"
#include "morvane/ui/CSmlAddDataDlg.h"
#include "morvane/ui/CSxFyTreeView.h"
#include "tests/support/ResidentBytes.h"
#include "ItemShapes.h"
#include "WindowBench.h"

namespace {

constexpr int kRepeats = 5;
constexpr double kShowTargetMs = 200.0;   // a message's item tree, the dialog opening
constexpr double kClickTargetMs = 50.0;   // a click in the value dialog, the right-click

const char* const kSxFy = "S6F11";
const char* const kListName = "List";
const char* const kArrayName = "Array";
const char* const kSmallName = "Small";

// 100,000 U4 values of every width, as a real array has them.
std::string ArrayValues(int count)
{
    std::string values;
    item_shapes::Values next;
    for (int i = 0; i < count; ++i) {
        if (i)
            values += ' ';
        values += std::to_string(next.Next());
    }
    return values;
}

bool Fail(const std::string& why)
{
    std::fprintf(stderr, "%s\n", why.c_str());
    return false;
}

// Right-clicks `node` of the item editor, timed until its menu is painted;
// the menu is then closed unchosen.
bool TimeRightClick(CMessageDataTreeView& view, ItemNodeId node, Case* into)
{
    Drain();
    const QPoint point = view.NodeRect(node).center();
    bool shown = false;
    QElapsedTimer timer;
    const FirstPaint<QMenu> watcher([&](QMenu* menu) {
        into->ms.push_back(MsSince(timer));
        shown = true;
        menu->close();
    });
    timer.start();
    view.OnRClick(point);
    if (!shown)
        return Fail("the right-click showed no menu");
    return true;
}

class ItemEditorBench
{
public:
    explicit ItemEditorBench(int values) : m_valueCount(values) {}

    // False when the run failed; the cases hold what was measured.
    bool Run()
    {
        if (!SetUp())
            return Fail("the main window did not start");
        for (int i = 0; i < kRepeats; ++i) {
            // A small message between the large ones, so that each
            // selection replaces a whole tree.
            if (!Select(kListName, &m_selectList) || !Select(kSmallName, nullptr) ||
                !Select(kArrayName, &m_selectArray) || !Select(kSmallName, nullptr))
                return false;
        }
        if (!Select(kListName, nullptr))
            return false;
        for (int i = 0; i < kRepeats; ++i) {
            const CItemTree& tree = View().Tree();
            if (!RightClick(tree.Child(tree.Root(), 0)))
                return false;
            if (!Modify(i))
                return false;
        }
        return true;
    }

    std::vector<const Case*> Cases() const
    {
        return {&m_selectList,  &m_selectArray, &m_rightClick, &m_open, &m_chooseValue,
                &m_add,         &m_replace,     &m_delete,     &m_type, &m_ok};
    }

private:
    bool SetUp()
    {
        if (!m_app.InitInstance(true))
            return false;
        m_values = ArrayValues(m_valueCount);
        m_document = m_app.Document();
        m_document->SetSxFyList({{kSxFy,
                                  {
                                      SML_DATA{kSxFy, kListName, "no",
                                               "L {U4 " + m_values + "} {A x}", "no"},
                                      SML_DATA{kSxFy, kArrayName, "no", "U4 " + m_values, "no"},
                                      SML_DATA{kSxFy, kSmallName, "no", "L {A x}", "no"},
                                  }}});
        m_document->UpdateAllViews(nullptr, HINT_RELOAD_SXFY);
        CSxFyTreeView& tree = *m_app.MainFrame()->TreeView();
        if (tree.topLevelItemCount() != 1)
            return false;
        tree.topLevelItem(0)->setExpanded(true);
        Drain();
        return true;
    }

    CMessageDataTreeView& View() const { return *m_app.MainFrame()->ItemView(); }

    // Times `click` until the window thread is idle; false when `shown` was
    // not painted meanwhile.
    bool Time(Case* into, QWidget* shown, const std::function<void()>& click)
    {
        Drain();
        m_paints.Watch(shown);
        QElapsedTimer timer;
        timer.start();
        click();
        Drain();
        const double ms = MsSince(timer);
        if (m_paints.Stop() == 0)
            return Fail(into->what + ": the result was not painted");
        into->ms.push_back(ms);
        return true;
    }

    QTreeWidgetItem* MessageItem(const char* name) const
    {
        QTreeWidgetItem* group = m_app.MainFrame()->TreeView()->topLevelItem(0);
        for (int i = 0; i < group->childCount(); ++i) {
            if (group->child(i)->text(0).endsWith(QString::fromUtf8(name)))
                return group->child(i);
        }
        return nullptr;
    }

    // Clicks the message in the message tree.
    bool Select(const char* name, Case* into)
    {
        CSxFyTreeView& tree = *m_app.MainFrame()->TreeView();
        QTreeWidgetItem* message = MessageItem(name);
        if (!message)
            return Fail(std::string("no message ") + name + " in the message tree");
        const auto click = [&] {
            QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                              tree.visualItemRect(message).center());
        };
        Case ignored;
        if (!Time(into ? into : &ignored, &View(), click))
            return false;
        const QString caption = std::strcmp(name, kArrayName) == 0 ? QStringLiteral("U4  ")
                                : std::strcmp(name, kListName) == 0 ? QStringLiteral("L 2")
                                                                    : QStringLiteral("L 1");
        if (!View().ShownText(View().Tree().Root()).startsWith(caption))
            return Fail(std::string("the item tree of ") + name + " is not shown");
        return true;
    }

    // Right-clicks the array node.
    bool RightClick(ItemNodeId array) { return TimeRightClick(View(), array, &m_rightClick); }

    // "修改" on the array node, the clicks in the dialog, then OK.
    bool Modify(int run)
    {
        bool dialogRan = false;
        bool ok = true;
        QElapsedTimer openTimer;
        QElapsedTimer okTimer;
        const FirstPaint<CSmlAddDataDlg> watcher([&](CSmlAddDataDlg* dialog) {
            m_open.ms.push_back(MsSince(openTimer));
            dialogRan = true;
            ok = Clicks(*dialog, run);
            m_okPaints.Watch(&View());
            okTimer.start();
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ok")),
                              Qt::LeftButton);
            if (dialog->isVisible()) {
                ok = Fail("OK did not close the dialog");
                dialog->reject();
            }
        });
        Drain();
        openTimer.start();
        View().OnCommand(ID_DATA_MODIFY);
        Drain();
        const int paints = m_okPaints.Stop();
        if (!dialogRan)
            return Fail("修改 opened no value dialog");
        if (!ok)
            return false;
        m_ok.ms.push_back(MsSince(okTimer));
        if (paints == 0)
            return Fail("OK: the item tree was not painted");
        // Each run adds a value and deletes one.
        const std::string stored = m_document->GetGroup(kSxFy).smlList.front().smlText;
        const auto count = std::count(stored.begin(), stored.end(), ' ');
        if (stored.rfind("L {U4 ", 0) != 0 || count != m_valueCount + 3)
            return Fail("OK stored the wrong text");
        return true;
    }

    // The clicks in the value dialog on the array.
    bool Clicks(CSmlAddDataDlg& dialog, int run)
    {
        auto* values = dialog.findChild<QListWidget*>(QStringLiteral("values"));
        auto* value = dialog.findChild<QLineEdit*>(QStringLiteral("value"));
        auto* type = dialog.findChild<QComboBox*>(QStringLiteral("type"));
        const auto button = [&](const char* name) {
            return dialog.findChild<QPushButton*>(QString::fromUtf8(name));
        };
        if (values->count() != m_valueCount || type->currentText() != QStringLiteral("U4"))
            return Fail("the value dialog does not show the array");
        const int row = m_valueCount / 2 + run;

        // Choosing a value row with the mouse.
        values->scrollToItem(values->item(row));
        Drain();
        const QPoint at = values->visualItemRect(values->item(row)).center();
        if (!Time(&m_chooseValue, &dialog,
                  [&] { QTest::mouseClick(values->viewport(), Qt::LeftButton, {}, at); }))
            return false;
        if (value->text() != values->item(row)->text())
            return Fail("choosing a row did not show its value");

        value->setText(QStringLiteral("4000000000"));
        if (!Time(&m_add, &dialog,
                  [&] { QTest::mouseClick(button("add"), Qt::LeftButton); }))
            return false;
        if (values->count() != m_valueCount + 1)
            return Fail("add did not add the value");

        value->setText(QStringLiteral("77"));
        if (!Time(&m_replace, &dialog,
                  [&] { QTest::mouseClick(button("replace"), Qt::LeftButton); }))
            return false;
        if (values->item(row)->text() != QStringLiteral("77"))
            return Fail("replace did not put the value in place");

        if (!Time(&m_delete, &dialog,
                  [&] { QTest::mouseClick(button("delete"), Qt::LeftButton); }))
            return false;
        if (values->count() != m_valueCount || values->currentRow() != row - 1)
            return Fail("delete did not remove the value");

        // The type rows: another value type, "A", and back.
        for (const char* text : {"U8", "A", "U4"}) {
            const int index = type->findText(QString::fromUtf8(text));
            if (!Time(&m_type, &dialog, [&] {
                    type->setCurrentIndex(index);
                    Q_EMIT type->activated(index);
                }))
                return false;
        }
        if (!values->isEnabled())
            return Fail("choosing U4 did not return to the values");
        return true;
    }

    const int m_valueCount;
    CMorvaneApp m_app;
    CMorvaneDoc* m_document = nullptr;
    std::string m_values;
    PaintCounter m_paints;
    PaintCounter m_okPaints;
    Case m_selectList{"select 'L {U4 <array>} {A x}', item tree shown", kShowTargetMs, {}};
    Case m_selectArray{"select 'U4 <array>', item tree shown", kShowTargetMs, {}};
    Case m_rightClick{"right-click the array node, menu shown", kClickTargetMs, {}};
    Case m_open{"修改 on the array, value dialog shown", kShowTargetMs, {}};
    Case m_chooseValue{"dialog: choose a value row", kClickTargetMs, {}};
    Case m_add{"dialog: add a value", kClickTargetMs, {}};
    Case m_replace{"dialog: replace the chosen value", kClickTargetMs, {}};
    Case m_delete{"dialog: delete the chosen value", kClickTargetMs, {}};
    Case m_type{"dialog: choose a type row", kClickTargetMs, {}};
    Case m_ok{"dialog: OK, item tree shows the change", kShowTargetMs, {}};
};

// The item editor on a message of one shape: selecting it, the memory that
// takes, and an edit of its last node through the value dialog.
class ShapeBench
{
public:
    ShapeBench(std::string shape, size_t bytes, bool selectOnly)
        : m_shape(std::move(shape)), m_bytes(bytes), m_selectOnly(selectOnly)
    {
    }

    bool Run()
    {
        m_body = item_shapes::Body(m_shape, m_bytes);
        if (m_body.empty())
            return Fail("no shape " + m_shape + ": binary, ascii, u4list or nested");
        if (!m_app.InitInstance(true))
            return Fail("the main window did not start");
        m_document = m_app.Document();
        m_document->SetSxFyList({{kSxFy,
                                  {
                                      SML_DATA{kSxFy, kLargeName, "no", m_body, "no"},
                                      SML_DATA{kSxFy, kSmallName, "no", "L {A x}", "no"},
                                  }}});
        m_document->UpdateAllViews(nullptr, HINT_RELOAD_SXFY);
        CSxFyTreeView& tree = *m_app.MainFrame()->TreeView();
        if (tree.topLevelItemCount() != 1)
            return Fail("the message tree does not show the library");
        tree.topLevelItem(0)->setExpanded(true);
        Drain();
        for (int i = 0; i < kRepeats; ++i) {
            if (!Select(kSmallName, nullptr))
                return false;
            const long before = ResidentBytes();
            if (!Select(kLargeName, &m_select))
                return false;
            if (i == 0)
                m_growth = ResidentBytes() - before;
        }
        for (int i = 0; i < kRepeats && !m_selectOnly; ++i) {
            if (!RightClickLast() || !ModifyLast())
                return false;
        }
        return true;
    }

    std::vector<const Case*> Cases() const
    {
        std::vector<const Case*> cases{&m_select};
        if (m_selectOnly)
            return cases;
        cases.push_back(&m_rightClick);
        for (const Case* shown : {&m_open, &m_ok, &m_refuse}) {
            if (!shown->ms.empty())
                cases.push_back(shown);
        }
        return cases;
    }
    double MemoryRatio() const
    {
        return static_cast<double>(m_growth) / static_cast<double>(m_body.size());
    }
    void PrintMemory() const
    {
        std::printf("%s: %zu bytes encoded, %zu bytes of text; resident growth %.1f MiB\n",
                    m_shape.c_str(), m_bytes, m_body.size(),
                    static_cast<double>(m_growth) / 1048576.0);
    }

private:
    static constexpr const char* kLargeName = "Large";

    CMessageDataTreeView& View() const { return *m_app.MainFrame()->ItemView(); }

    bool Select(const char* name, Case* into)
    {
        CSxFyTreeView& tree = *m_app.MainFrame()->TreeView();
        QTreeWidgetItem* group = tree.topLevelItem(0);
        QTreeWidgetItem* message = nullptr;
        for (int i = 0; i < group->childCount(); ++i) {
            if (group->child(i)->text(0) == QString::fromUtf8(name))
                message = group->child(i);
        }
        if (!message)
            return Fail(std::string("no message ") + name + " in the message tree");
        Drain();
        PaintCounter paints;
        paints.Watch(&View());
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                          tree.visualItemRect(message).center());
        Drain();
        const double ms = MsSince(timer);
        if (paints.Stop() == 0)
            return Fail(std::string("selecting ") + name + ": the item tree was not painted");
        if (into)
            into->ms.push_back(ms);
        if (RootCaption().isEmpty())
            return Fail(std::string("the item tree of ") + name + " is not shown");
        return true;
    }

    QString RootCaption() const { return View().ShownText(View().Tree().Root()); }

    // The node last in the tree: the one a build selects, or a lone root.
    ItemNodeId LastNode() const
    {
        const ItemNodeId current = View().CurrentNode();
        return current != kNoItemNode ? current : View().Tree().Root();
    }

    bool RightClickLast()
    {
        const ItemNodeId last = LastNode();
        View().ScrollToNode(last);
        return TimeRightClick(View(), last, &m_rightClick);
    }

    // "修改" on the last node: the value dialog, closed with OK; or, on an
    // item of more values than the dialog holds, its refusal.
    bool ModifyLast()
    {
        bool dialogRan = false;
        bool refused = false;
        QElapsedTimer openTimer;
        QElapsedTimer okTimer;
        PaintCounter okPaints;
        const FirstPaint<QDialog> watcher([&](QDialog* window) {
            if (auto* box = qobject_cast<QMessageBox*>(window)) {
                m_refuse.ms.push_back(MsSince(openTimer));
                refused = true;
                box->accept();
                return;
            }
            m_open.ms.push_back(MsSince(openTimer));
            dialogRan = true;
            okPaints.Watch(&View());
            okTimer.start();
            QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("ok")),
                              Qt::LeftButton);
            if (window->isVisible())
                window->reject();
        });
        Drain();
        openTimer.start();
        View().OnCommand(ID_DATA_MODIFY);
        Drain();
        const int paints = okPaints.Stop();
        if (refused)
            return true;
        if (!dialogRan)
            return Fail("修改 opened no value dialog");
        m_ok.ms.push_back(MsSince(okTimer));
        if (paints == 0)
            return Fail("OK: the item tree was not painted");
        const std::string stored = m_document->GetGroup(kSxFy).smlList.front().smlText;
        if (stored.size() + 64 < m_body.size() || stored.size() > m_body.size() + 64)
            return Fail("OK stored the wrong text");
        return true;
    }

    const std::string m_shape;
    const size_t m_bytes;
    const bool m_selectOnly;
    std::string m_body;
    CMorvaneApp m_app;
    CMorvaneDoc* m_document = nullptr;
    long m_growth = 0;
    Case m_select{"select the message, item tree shown", kShowTargetMs, {}};
    Case m_rightClick{"right-click its last node, menu shown", kClickTargetMs, {}};
    Case m_open{"修改 on its last node, value dialog shown", kShowTargetMs, {}};
    Case m_ok{"dialog: OK, item tree shows the change", kShowTargetMs, {}};
    Case m_refuse{"修改 on too many values, refusal shown", kShowTargetMs, {}};
};

// Resident growth against the bytes of the message's text.
constexpr double kMemoryTarget = 4.0;

std::string TextOption(int argc, char** argv, const char* name)
{
    const size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], name, length) == 0)
            return argv[i] + length;
    }
    return {};
}

int ValuesOption(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--values=", 9) == 0)
            return std::max(std::atoi(argv[i] + 9), 10);
    }
    return 100000;
}

}  // namespace

int main(int argc, char** argv)
{
    const int values = ValuesOption(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    const std::string shape = TextOption(argc, argv, "--shape=");
    if (!shape.empty() && shape != "array") {
        const std::string bytes = TextOption(argc, argv, "--bytes=");
        bool selectOnly = false;
        for (int i = 1; i < argc; ++i)
            selectOnly |= std::strcmp(argv[i], "--select-only") == 0;
        ShapeBench bench(shape, bytes.empty() ? size_t{8} << 20 : std::stoull(bytes), selectOnly);
        if (!bench.Run())
            return 1;
        bench.PrintMemory();
        std::printf("median of %d runs (slowest in brackets)\n", kRepeats);
        bool met = ReportCases(bench.Cases());
        const bool memoryMet = bench.MemoryRatio() <= kMemoryTarget;
        std::printf("target %-52s %9.2f    %11s <= %-4g %s\n",
                    "resident growth / bytes of the message's text", bench.MemoryRatio(), "",
                    kMemoryTarget, memoryMet ? "met" : "MISSED");
        return met && memoryMet ? 0 : 2;
    }

    ItemEditorBench bench(values);
    if (!bench.Run())
        return 1;
    std::printf("%d values, median of %d runs (slowest in brackets)\n", values, kRepeats);
    bool met = ReportCases(bench.Cases());
    return met ? 0 : 2;
}
