// The three dialogs and their framed controls: texts, fields, modes, checks
// and tab order.
#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "UiTestHelpers.h"
#include "common/wrapper/CommonWrapper.h"
#include "morvane/ui/DisplayText.h"
#include "tests/support/LongAsciiValues.h"
#include "morvane/app/CItemValueFields.h"
#include "morvane/app/SECS_CONFIG_DATA.h"
#include "morvane/ui/CAddSxFyDlg.h"
#include "morvane/ui/CMyEdit.h"
#include "morvane/ui/CMyStatic.h"
#include "morvane/ui/CSecsConfigDlg.h"
#include "morvane/ui/CSmlAddDataDlg.h"

namespace {

// Looks up a child control by type and object name. When there is none, it records a nonfatal
// failure naming it and still returns null.
template <typename Control>
Control* Find(QWidget* dialog, const char* name)
{
    auto* control = dialog->findChild<Control*>(QString::fromUtf8(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// The text of a line edit found by name.
QString Text(QWidget* dialog, const char* name)
{
    return Find<QLineEdit>(dialog, name)->text();
}

// The widgets that Tab reaches from the first one, in order.
std::vector<QString> TabOrder(QWidget* first, int count)
{
    // Collects `count` names along the focus chain from `first`. Between names it skips widgets
    // that Tab cannot reach and unnamed ones, such as a combo's inner line edit. The first name is
    // always `first`'s, whatever its focus policy.
    std::vector<QString> names;
    QWidget* widget = first;
    for (int i = 0; i < count; ++i) {
        names.push_back(widget->objectName());
        do {
            widget = widget->nextInFocusChain();
        } while (!(widget->focusPolicy() & Qt::TabFocus) || widget->objectName().isEmpty());
    }
    return names;
}

TEST(AddSxFyDlg, RefusesBadNumbersThenAnEmptyNameAndStaysOpen)
{
    CAddSxFyDlg dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("添加"));
    // Sets all three edits for each case, so no text carries over from the case before.
    const auto type = [&](const char* stream, const char* function, const char* name) {
        Find<QLineEdit>(&dialog, "stream")->setText(QString::fromUtf8(stream));
        Find<QLineEdit>(&dialog, "function")->setText(QString::fromUtf8(function));
        Find<QLineEdit>(&dialog, "name")->setText(QString::fromUtf8(name));
    };
    struct Case
    {
        const char* stream;
        const char* function;
        const char* name;
        const char* refusal;
    };
    // Each refusal is one box: a first line, then a line quoting the field's text and its range.
    // Stream takes 1 to 127 and Function 0 to 255, and a stream from 128 up gets an extra clause
    // naming the HSMS header. Text with a leading blank, a trailing letter, an exponent or a hex
    // prefix is refused as not an integer, not as out of range.
    const Case cases[] = {
        {"0", "1", "x", "请输入正确的SxFy\nStream“0”超出范围：Stream 取 1 到 127"},
        {"256", "1", "x",
         "请输入正确的SxFy\nStream“256”超出范围：HSMS 消息头只有 7 位存放 Stream，Stream 取 1 到 127"},
        {"1", "256", "x", "请输入正确的SxFy\nFunction“256”超出范围：Function 取 0 到 255"},
        {"1", "-1", "x", "请输入正确的SxFy\nFunction“-1”超出范围：Function 取 0 到 255"},
        {"abc", "1", "x", "请输入正确的SxFy\nStream“abc”不是整数：Stream 取 1 到 127"},
        {" 7x", "1", "x", "请输入正确的SxFy\nStream“ 7x”不是整数：Stream 取 1 到 127"},
        {"1e2", "1", "x", "请输入正确的SxFy\nStream“1e2”不是整数：Stream 取 1 到 127"},
        {"2", "0x10", "x", "请输入正确的SxFy\nFunction“0x10”不是整数：Function 取 0 到 255"},
        {"1", "0", "", "请输入Name"},
        {"200", "1", "x",
         "请输入正确的SxFy\nStream“200”超出范围：HSMS 消息头只有 7 位存放 Stream，Stream 取 1 到 127"},
        {"128", "1", "x",
         "请输入正确的SxFy\nStream“128”超出范围：HSMS 消息头只有 7 位存放 Stream，Stream 取 1 到 127"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stream) + "/" + c.function + "/" + c.name);
        type(c.stream, c.function, c.name);
        // Collects the texts of the boxes the click raises. Exactly one is expected, and the
        // dialog must stay shown and not accepted.
        const std::vector<QString> boxes = CaptureMessageBoxes([&] {
            Find<QPushButton>(&dialog, "ok")->click();
        });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], QString::fromUtf8(c.refusal));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    // Leading zeros and a plus sign are taken by value: "007" and "+0" make S7F0.
    type("007", "+0", "Alarm");
    EXPECT_TRUE(CaptureMessageBoxes([&] { Find<QPushButton>(&dialog, "ok")->click(); }).empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const SML_DATA result = dialog.GetResult();
    EXPECT_EQ(result.sxfy, "S7F0");
    EXPECT_EQ(result.name, "Alarm");
    // Only sxfy and name are filled; the text, auto and reply fields stay empty.
    EXPECT_TRUE(result.smlText.empty() && result.autoFlag.empty() && result.replyFlag.empty());
}

TEST(SecsConfigDlg, ShowsTheDefaultsAndReadsEveryField)
{
    CSecsConfigDlg dialog;
    // A default SECS_CONFIG_DATA gives the texts checked below, so these are the struct's defaults
    // as the dialog shows them.
    dialog.SetSettings(SECS_CONFIG_DATA{});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Dialog"));
    EXPECT_EQ(Find<QLabel>(&dialog, "note")->text(),
              QString::fromUtf8("需要关闭通讯，再启用通讯。参数才能生效"));
    EXPECT_EQ(Text(&dialog, "address"), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Text(&dialog, "port"), QStringLiteral("5555"));
    EXPECT_EQ(Text(&dialog, "deviceId"), QStringLiteral("0"));
    const char* timers[] = {"t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8"};
    const char* values[] = {"10000", "25000", "45000", "10000", "10000", "5000", "10000", "5000"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Text(&dialog, timers[i]), QString::fromUtf8(values[i])) << timers[i];
    // Passive is the mode the defaults show.
    EXPECT_TRUE(Find<QRadioButton>(&dialog, "passive")->isChecked());
    EXPECT_FALSE(Find<QRadioButton>(&dialog, "active")->isChecked());

    // 65535 and 120000 are the upper bounds that the refusal test names, so they must be accepted.
    Find<QLineEdit>(&dialog, "port")->setText(QStringLiteral("65535"));
    Find<QLineEdit>(&dialog, "t3")->setText(QStringLiteral("120000"));
    Find<QLineEdit>(&dialog, "deviceId")->setText(QStringLiteral("12"));
    Find<QLineEdit>(&dialog, "address")->setText(QStringLiteral("10.0.0.9"));
    Find<QRadioButton>(&dialog, "active")->click();
    Find<QPushButton>(&dialog, "ok")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const SECS_CONFIG_DATA settings = dialog.GetSettings();
    EXPECT_EQ(settings.port, 65535);
    EXPECT_EQ(settings.t3, 120000);
    EXPECT_EQ(settings.deviceId, 12);
    EXPECT_EQ(settings.tcpAddress, "10.0.0.9");
    EXPECT_FALSE(settings.passiveMode);
    // A field left as shown reads back with its default value.
    EXPECT_EQ(settings.t1, 10000);
}

TEST(SecsConfigDlg, RefusesAValueTheEngineWouldChangeAndStaysOpen)
{
    CSecsConfigDlg dialog;
    dialog.SetSettings(SECS_CONFIG_DATA{});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    struct Case
    {
        const char* field;
        const char* text;
        const char* refusal;
    };
    // Each case breaks one field and puts it back afterwards, so only that field is wrong when OK
    // is clicked. 99999999999 lies beyond a 32-bit int, yet it is refused as out of range, not as
    // not an integer. A text that is not four dotted numbers is refused as an address.
    const Case cases[] = {
        {"port", "117536", "Port“117536”超出范围：Port 取 1 到 65535"},
        {"deviceId", "70000", "Device ID“70000”超出范围：Device ID 取 0 到 32767"},
        {"address", "not-an-ip",
         "IP“not-an-ip”不是 IPv4 地址：请输入点分十进制的四个 0 到 255 的数，如 127.0.0.1"},
        {"port", " 57102x", "Port“ 57102x”不是整数：Port 取 1 到 65535"},
        {"t3", "500", "T3“500”超出范围：T3 取 1000 到 120000 毫秒"},
        {"t3", "99999999999", "T3“99999999999”超出范围：T3 取 1000 到 120000 毫秒"},
        {"t8", "abc", "T8“abc”不是整数：T8 取 1000 到 120000 毫秒"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        auto* edit = Find<QLineEdit>(&dialog, c.field);
        const QString shown = edit->text();
        edit->setText(QString::fromUtf8(c.text));
        const std::vector<QString> boxes =
            CaptureMessageBoxes([&] { Find<QPushButton>(&dialog, "ok")->click(); });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], QString::fromUtf8(c.refusal));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        // A refused OK writes nothing: the settings still equal the defaults.
        EXPECT_EQ(dialog.GetSettings(), SECS_CONFIG_DATA{});
        edit->setText(shown);
    }
    // With every field restored, OK goes through without a box.
    EXPECT_TRUE(CaptureMessageBoxes([&] { Find<QPushButton>(&dialog, "ok")->click(); }).empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// One opening of the value dialog. aMode says whether the ASCII edit is enabled rather than the
// value controls; values are the expected list rows and ascii the expected ASCII text.
struct ValueDialogCase
{
    const char* itemText;
    const char* typeRow;
    bool aMode;
    std::vector<const char*> values;
    const char* ascii;
};

TEST(SmlAddDataDlg, OpensInTheModeOfItsText)
{
    // An empty text opens on row A in A mode. "L 2" also shows row A, but in value mode with "2"
    // as its one row.
    const ValueDialogCase cases[] = {
        {"", "A", true, {}, ""},
        {"A {hello world}", "A", true, {}, "hello world"},
        {"U4 9 10 100", "U4", false, {"9", "10", "100"}, ""},
        {"BOOL 1", "BOOL", false, {"1"}, ""},
        {"L 2", "A", false, {"2"}, ""},
    };
    for (const ValueDialogCase& c : cases) {
        SCOPED_TRACE(c.itemText);
        CSmlAddDataDlg dialog;
        dialog.SetValue(c.itemText);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("添加数据"));
        auto* type = Find<QComboBox>(&dialog, "type");
        // The combo holds 13 type rows in every case.
        EXPECT_EQ(type->count(), 13);
        EXPECT_EQ(type->currentText(), QString::fromUtf8(c.typeRow));
        EXPECT_EQ(Find<QLineEdit>(&dialog, "ascii")->isEnabled(), c.aMode);
        EXPECT_EQ(Find<QLineEdit>(&dialog, "value")->isEnabled(), !c.aMode);
        EXPECT_EQ(Find<QListWidget>(&dialog, "values")->isEnabled(), !c.aMode);
        // The three value buttons are enabled only in value mode; the type combo is enabled in
        // both.
        for (const char* button : {"add", "replace", "delete"})
            EXPECT_EQ(Find<QPushButton>(&dialog, button)->isEnabled(), !c.aMode) << button;
        EXPECT_TRUE(type->isEnabled());
        auto* values = Find<QListWidget>(&dialog, "values");
        ASSERT_EQ(values->count(), static_cast<int>(c.values.size()));
        for (int i = 0; i < values->count(); ++i)
            EXPECT_EQ(values->item(i)->text(), QString::fromUtf8(c.values[static_cast<size_t>(i)]));
        EXPECT_EQ(Text(&dialog, "ascii"), QString::fromUtf8(c.ascii));
    }
}

TEST(SmlAddDataDlg, ButtonsEditTheValuesInTheirOrder)
{
    CSmlAddDataDlg dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* type = Find<QComboBox>(&dialog, "type");
    // Since typed text changes no row, the row is then set and the dialog's handler called by
    // hand, as ChooseType does.
    QTest::keyClicks(type, QStringLiteral("U4"));  // typing selects no row
    const int u4 = type->findText(QStringLiteral("U4"));
    type->setCurrentIndex(u4);
    dialog.OnTypeChosen(u4);
    EXPECT_TRUE(Find<QLineEdit>(&dialog, "value")->isEnabled());
    auto* value = Find<QLineEdit>(&dialog, "value");
    for (const char* text : {"10", "9", "100"}) {
        value->setText(QString::fromUtf8(text));
        Find<QPushButton>(&dialog, "add")->click();
    }
    auto* values = Find<QListWidget>(&dialog, "values");
    // Choosing row 0 copies its text "10" into the value edit, so replace turns 10, 9, 100 into
    // 99, 9, 100.
    values->setCurrentRow(0);
    EXPECT_EQ(value->text(), QStringLiteral("10"));
    value->setText(QStringLiteral("99"));
    Find<QPushButton>(&dialog, "replace")->click();
    values->setCurrentRow(2);
    // Deleting the last row moves the choice to the new last row, 1, and leaves 99, 9.
    Find<QPushButton>(&dialog, "delete")->click();
    EXPECT_EQ(values->currentRow(), 1);
    Find<QPushButton>(&dialog, "ok")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetValue(), "U4 99 9");
}

// Sets the type row as the user's choice in the combo does.
void ChooseType(CSmlAddDataDlg* dialog, const char* row)
{
    // Sets the combo's row, then calls OnTypeChosen with the same index. A name with no row gives
    // findText's -1 to both.
    auto* type = Find<QComboBox>(dialog, "type");
    const int index = type->findText(QString::fromUtf8(row));
    type->setCurrentIndex(index);
    dialog->OnTypeChosen(index);
}

TEST(SmlAddDataDlg, RefusesAValueItsTypeCannotHoldAndAddsNothing)
{
    struct Case
    {
        const char* type;
        const char* value;
    };
    // Each value is one past its type's range or in a form the type does not take: a comma as
    // decimal point, a hex float, "true" for BOOL, and a byte above 0xFF.
    const Case cases[] = {
        {"I1", "128"}, {"I2", "70000"}, {"U1", "256"}, {"U2", "65536"}, {"I4", "2147483648"},
        {"U4", "abc"}, {"F4", "1,5"}, {"F4", "0x10"}, {"BOOL", "true"}, {"B", "0x123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.value);
        CSmlAddDataDlg dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        ChooseType(&dialog, c.type);
        Find<QLineEdit>(&dialog, "value")->setText(QString::fromUtf8(c.value));
        // Both add and OK must refuse with one box that starts with the quoted value and the type
        // name, and leave the list empty.
        for (const char* button : {"add", "ok"}) {
            const std::vector<QString> boxes =
                CaptureMessageBoxes([&] { Find<QPushButton>(&dialog, button)->click(); });
            ASSERT_EQ(boxes.size(), 1u) << button;
            EXPECT_TRUE(boxes[0].startsWith(QString::fromUtf8("“") + QString::fromUtf8(c.value) +
                                            QString::fromUtf8("”不是 ") + QString::fromUtf8(c.type)))
                << boxes[0].toStdString();
            EXPECT_EQ(Find<QListWidget>(&dialog, "values")->count(), 0);
            EXPECT_TRUE(dialog.isVisible());
        }
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        // A dialog that refused everything gives an empty value.
        EXPECT_EQ(dialog.GetValue(), "");
    }
}

// Shows the dialog on an item text and types over its type field's text.
QLineEdit* TypeOverTheType(CSmlAddDataDlg* dialog, const char* itemText, const char* typed)
{
    dialog->SetValue(itemText);
    dialog->show();
    // The window is made active so that the key clicks reach the focused edit.
    dialog->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
    // The editable combo's own line edit is the type field. selectAll makes the typed text replace
    // the shown type.
    QLineEdit* typeEdit = Find<QComboBox>(dialog, "type")->lineEdit();
    typeEdit->setFocus();
    typeEdit->selectAll();
    QTest::keyClicks(typeEdit, QString::fromUtf8(typed));
    return typeEdit;
}

// What the user types and what the item held reach the item text, or the
// dialog says why not and stays open.
TEST(SmlAddDataDlg, KeepsATypeTypedAndTheValuesOfATypeChange)
{
    // "U4" typed over the type, no Enter; a click into the value edit and
    // "5": the value goes to the value edit, and OK writes it.
    {
        CSmlAddDataDlg dialog;
        QLineEdit* typeEdit = TypeOverTheType(&dialog, "", "U");
        auto* value = Find<QLineEdit>(&dialog, "value");
        // "U" names no type: shown as typed, not completed to one.
        EXPECT_EQ(typeEdit->text(), QStringLiteral("U"));
        EXPECT_FALSE(value->isEnabled());
        // Typing "4" makes "U4", a type name, and that alone enables the value edit, with no Enter
        // pressed.
        QTest::keyClicks(typeEdit, QStringLiteral("4"));
        EXPECT_TRUE(value->isEnabled());
        // The key goes to whichever widget has focus after the click, so the check on the value
        // edit's text shows that the click moved focus there.
        QTest::mouseClick(value, Qt::LeftButton);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
        EXPECT_EQ(value->text(), QStringLiteral("5"));
        EXPECT_EQ(typeEdit->text(), QStringLiteral("U4"));
        // OK takes the value still in the edit: "5" was never added with the button, yet the
        // result holds it.
        EXPECT_TRUE(CaptureMessageBoxes([&] { Find<QPushButton>(&dialog, "ok")->click(); }).empty());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.GetValue(), "U4 5");
    }
    // A type that names no row: OK says so and the dialog stays open.
    {
        CSmlAddDataDlg dialog;
        // "U5" matches no row.
        TypeOverTheType(&dialog, "U4 5", "U5");
        const std::vector<QString> boxes =
            CaptureMessageBoxes([&] { Find<QPushButton>(&dialog, "ok")->click(); });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].startsWith(QString::fromUtf8("类型“U5”不是可选的类型")))
            << boxes[0].toStdString();
        EXPECT_TRUE(dialog.isVisible());
        // The refused OK leaves the value at the text the dialog opened with.
        EXPECT_EQ(dialog.GetValue(), "U4 5");
    }
    // "U4 5" changed to type A: the value becomes the ASCII text, and back.
    {
        CSmlAddDataDlg dialog;
        dialog.SetValue("U4 5 6");
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // Going from "U4 5 6" to A joins the values with a blank into the ASCII text and empties
        // the list. U2 then splits that text back into two rows and clears the ASCII edit.
        ChooseType(&dialog, "A");
        EXPECT_EQ(Text(&dialog, "ascii"), QStringLiteral("5 6"));
        EXPECT_EQ(Find<QListWidget>(&dialog, "values")->count(), 0);
        ChooseType(&dialog, "U2");
        EXPECT_EQ(Find<QListWidget>(&dialog, "values")->count(), 2);
        EXPECT_EQ(Text(&dialog, "ascii"), QString());
        ChooseType(&dialog, "A");
        Find<QPushButton>(&dialog, "ok")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // Back on A, the text comes out in braces, as "A {hello world}" opened.
        EXPECT_EQ(dialog.GetValue(), "A {5 6}");
    }
}

TEST(SmlAddDataDlg, EnterAddsTheValueTypedBeforeClosing)
{
    CSmlAddDataDlg dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ChooseType(&dialog, "U4");
    auto* value = Find<QLineEdit>(&dialog, "value");
    value->setFocus();
    value->setText(QStringLiteral("7"));
    // Return in the value edit both adds the typed "7" and accepts the dialog.
    QTest::keyClick(value, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetValue(), "U4 7");
}

TEST(SmlAddDataDlg, TextsKeepTheEncodingTheyWereShownFrom)
{
    const std::string gbk = "\xd6\xd0\xce\xc4\xb2\xe2\xca\xd4";  // 中文测试 in GBK
    struct Case
    {
        std::string itemText;
        const char* typed;  // nullptr: left as shown
        std::string expected;
    };
    // Unchanged text gives back its own bytes. Edited text that was shown from GBK goes back as
    // GBK when every character has a GBK code, and as UTF-8 otherwise. Text that came as UTF-8, or
    // starts empty, comes back as UTF-8.
    const Case cases[] = {
        {"A " + gbk, nullptr, "A " + gbk},
        {"A " + gbk, "中文测试2", "A \xd6\xd0\xce\xc4\xb2\xe2\xca\xd4" "2"},
        {"A \xe4\xb8\xad", "中文", "A \xe4\xb8\xad\xe6\x96\x87"},  // UTF-8 stays UTF-8
        {"A \xe4\xb8\xad", nullptr, "A \xe4\xb8\xad"},
        {"A " + gbk, "😀", "A \xf0\x9f\x98\x80"},  // no GBK code: UTF-8
        {"A {}", "新", "A \xe6\x96\xb0"},            // a new text is UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "unchanged");
        CSmlAddDataDlg dialog;
        dialog.SetValue(c.itemText);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        if (c.typed)
            Find<QLineEdit>(&dialog, "ascii")->setText(QString::fromUtf8(c.typed));
        Find<QPushButton>(&dialog, "ok")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.GetValue(), c.expected);
    }

    // A chosen value goes back with its own bytes as well.
    CSmlAddDataDlg values;
    // Replacing a B row with its own text must give back "0x01" as it was written.
    values.SetValue("B 0x01");
    values.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&values));
    Find<QListWidget>(&values, "values")->setCurrentRow(0);
    Find<QPushButton>(&values, "replace")->click();
    Find<QPushButton>(&values, "ok")->click();
    EXPECT_EQ(values.GetValue(), "B 0x01");
}

// Random clicks on values with many repeats: after each the rows are the
// values of the dialog's model driven the same way, with its chosen row.
TEST(SmlAddDataDlg, ValueRowsFollowEveryClick)
{
    // The repeats (three 1s, two 3s) make it matter that rows are chosen and edited by index, not
    // by text.
    const std::string opened = "U1 1 1 2 1 3 3";
    CSmlAddDataDlg dialog;
    dialog.SetValue(opened);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The model gets the same steps as the widgets, opened once from the same text, and each step
    // is compared with it.
    CItemValueFields fields;
    fields.SetValue(opened);
    fields.Open();
    auto* values = Find<QListWidget>(&dialog, "values");
    auto* value = Find<QLineEdit>(&dialog, "value");
    // The fixed seed makes the 400 steps the same on every run, so the failing step that
    // SCOPED_TRACE names can be reproduced.
    std::mt19937 random(7);
    for (int step = 0; step < 400; ++step) {
        const std::string text = std::to_string(random() % 4);
        // The row is drawn only from the rows that exist; with an empty list it is 0.
        const int row = values->count() ? static_cast<int>(random() % values->count()) : 0;
        switch (random() % 4) {
        case 0:
            value->setText(QString::fromStdString(text));
            fields.SetValueText(text);
            Find<QPushButton>(&dialog, "add")->click();
            fields.AddValue();
            break;
        case 1:
            // The model is told of a choice only when the row changes, since the list reports no
            // change for the row it already has.
            if (row != values->currentRow()) {
                values->setCurrentRow(row);
                fields.ChooseValue(row);
            }
            break;
        case 2:
            value->setText(QString::fromStdString(text));
            fields.SetValueText(text);
            Find<QPushButton>(&dialog, "replace")->click();
            fields.ReplaceValue();
            break;
        default:
            Find<QPushButton>(&dialog, "delete")->click();
            fields.DeleteValue();
            break;
        }
        SCOPED_TRACE(step);
        ASSERT_EQ(values->count(), static_cast<int>(fields.Values().size()));
        for (int i = 0; i < values->count(); ++i)
            ASSERT_EQ(values->item(i)->text().toStdString(), fields.Values()[static_cast<size_t>(i)]);
        // After each step, the widget's rows and its chosen row must equal the model's.
        ASSERT_EQ(values->currentRow(), fields.SelectedValue());
    }
    // The value edit is cleared before OK so nothing pending is added on accept. The model's Ok
    // must then return an empty string, and both must give the same value.
    value->clear();
    fields.SetValueText("");
    Find<QPushButton>(&dialog, "ok")->click();
    ASSERT_EQ(fields.Ok(), "");
    EXPECT_EQ(dialog.GetValue(), fields.GetValue());
}

// The value rows are as large as the style makes rows of their texts, those
// it measures itself (blanks, tabs, Chinese, empty) among them, so the list
// scrolls as far as a list of its own rows.
TEST(SmlAddDataDlg, ValueRowsHaveTheSizesOfTheStyle)
{
    CSmlAddDataDlg dialog;
    // Nine rows: bytes, text with a blank, an empty text, Chinese, text with a tab and a long
    // number.
    dialog.SetValue("B 0x01 {a b} {} 0x0A 你好 {a\tb} 0x1F 123456789012345678901234567890 0x7");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* values = Find<QListWidget>(&dialog, "values");
    // A plain list with the same font, size and texts measures what the style makes of these rows.
    QListWidget plain;
    plain.setFont(values->font());
    plain.resize(values->size());
    for (int i = 0; i < values->count(); ++i)
        plain.addItem(values->item(i)->text());
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
    ASSERT_EQ(values->count(), 9);
    for (int i = 0; i < values->count(); ++i) {
        EXPECT_EQ(values->sizeHintForIndex(values->model()->index(i, 0)),
                  plain.sizeHintForIndex(plain.model()->index(i, 0)))
            << values->item(i)->text().toStdString();
    }
    // Equal row sizes must give equal scroll ranges in both directions.
    EXPECT_EQ(values->horizontalScrollBar()->maximum(), plain.horizontalScrollBar()->maximum());
    EXPECT_EQ(values->verticalScrollBar()->maximum(), plain.verticalScrollBar()->maximum());
}

// Each dialog's framed controls, texts and tab order; OK is the default
// button in all three.
TEST(Dialogs, ControlsAndTabOrder)
{
    struct Case
    {
        const char* dialog;
        std::function<std::unique_ptr<QDialog>()> make;
        int edits;
        int statics;
        std::vector<std::pair<const char*, const char*>> texts;  // object name, text
        std::vector<const char*> editableCombos;
        std::vector<QString> tabOrder;
    };
    // edits and statics count the CMyEdit and CMyStatic children. The tab order starts at OK and
    // lists the named tab-focus widgets that follow it.
    const Case cases[] = {
        {"new message",
         [] { return std::make_unique<CAddSxFyDlg>(); },
         3,
         3,
         {{"streamLabel", "Stream"}, {"functionLabel", "Function"}, {"nameLabel", "Name"}},
         {},
         {"ok", "cancel", "stream", "function", "name"}},
        {"settings",
         [] { return std::make_unique<CSecsConfigDlg>(); },
         11,
         11,
         {},
         {},
         {"ok", "cancel", "address", "port", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8",
          "deviceId"}},
        {"item value",
         [] { return std::make_unique<CSmlAddDataDlg>(); },
         2,
         3,
         {{"valuesLabel", "数据列表"},
          {"valueLabel", "值"},
          {"asciiLabel", "A类型值"},
          {"add", "添加"},
          {"replace", "更新"},
          {"delete", "删除"}},
         {"type"},
         {"ok", "cancel", "type", "values", "add", "replace", "delete", "value", "ascii"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        const std::unique_ptr<QDialog> dialog = c.make();
        EXPECT_EQ(dialog->findChildren<CMyEdit*>().size(), c.edits);
        EXPECT_EQ(dialog->findChildren<CMyStatic*>().size(), c.statics);
        // Labels and buttons are read through the generic "text" property, so one check covers
        // both kinds of widget.
        for (const auto& [name, text] : c.texts)
            EXPECT_EQ(Find<QWidget>(dialog.get(), name)->property("text").toString(),
                      QString::fromUtf8(text))
                << name;
        for (const char* name : c.editableCombos)
            EXPECT_TRUE(Find<QComboBox>(dialog.get(), name)->isEditable()) << name;
        EXPECT_EQ(Find<QPushButton>(dialog.get(), "ok")->text(), QString::fromUtf8("确定"));
        // OK is the default button in every dialog.
        EXPECT_TRUE(Find<QPushButton>(dialog.get(), "ok")->isDefault());
        EXPECT_EQ(Find<QPushButton>(dialog.get(), "cancel")->text(), QString::fromUtf8("取消"));
        EXPECT_EQ(TabOrder(Find<QWidget>(dialog.get(), "ok"), static_cast<int>(c.tabOrder.size())),
                  c.tabOrder);
    }
}

// The framed controls draw one black pixel round themselves and no frame
// of the style.
TEST(FramedControls, DrawAOnePixelBlackFrame)
{
    CMyEdit edit;
    CMyStatic label(QStringLiteral("IP"));
    label.setAlignment(Qt::AlignCenter);
    // Each control is grabbed at 80 by 24. The corners and the top and left midpoints must be
    // black and the pixel just inside the corner not, which shows a frame one pixel wide.
    for (QWidget* control : {static_cast<QWidget*>(&edit), static_cast<QWidget*>(&label)}) {
        control->resize(80, 24);
        const QImage image = control->grab().toImage();
        const int w = image.width() - 1;
        const int h = image.height() - 1;
        for (const QPoint corner : {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h),
                                    QPoint(w / 2, 0), QPoint(0, h / 2)})
            EXPECT_EQ(image.pixelColor(corner), QColor(Qt::black)) << corner.x() << "," << corner.y();
        EXPECT_NE(image.pixelColor(QPoint(1, 1)), QColor(Qt::black));
    }
    // No style frame: the edit's own frame is off, and the label's frame shape is NoFrame.
    EXPECT_FALSE(edit.hasFrame());
    EXPECT_EQ(label.frameShape(), QFrame::NoFrame);
}

TEST(FramedControls, NumberText)
{
    CMyEdit edit;
    // SetDouble writes four decimals. GetInt reads the leading digits of "12abc" and gives 0 for
    // an empty text, replacing the 12. GetDouble reads exponent notation.
    edit.SetInt(-5);
    EXPECT_EQ(edit.text(), QStringLiteral("-5"));
    edit.SetDouble(2);
    EXPECT_EQ(edit.text(), QStringLiteral("2.0000"));
    int number = 1;
    edit.setText(QStringLiteral("12abc"));
    edit.GetInt(&number);
    EXPECT_EQ(number, 12);
    edit.setText(QString());
    edit.GetInt(&number);
    EXPECT_EQ(number, 0);
    double real = 0;
    edit.setText(QStringLiteral("1.5e3"));
    edit.GetDouble(&real);
    EXPECT_EQ(real, 1500.0);
}

}  // namespace

namespace {

// The item text of type A with `value`, as ListJoin writes it; dialog results are compared with
// it.
std::string AsciiItem(const std::string& value)
{
    return ListJoin(std::vector<std::string>{"A", value});
}

}  // namespace

// 修改 then 确定 on an unchanged A value gives it back byte for byte, however
// long: the edit line never cuts it.
TEST(SmlAddDataDlg, OkKeepsAnUnchangedAsciiValueOfAnyLength)
{
    std::vector<LongAsciiValue> values = LongAsciiValues();
    // One more value, a byte longer than kMaxAsciiEdit, the most the ASCII edit may hold for
    // editing.
    values.push_back({"longer than the edit holds", Repeat("y", CItemValueFields::kMaxAsciiEdit + 1)});
    for (const LongAsciiValue& value : values) {
        SCOPED_TRACE(value.name);
        CSmlAddDataDlg dialog;
        dialog.SetValue(AsciiItem(value.bytes));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // Up to kMaxAsciiEdit bytes the ASCII edit is editable; beyond that it is read-only, yet
        // OK still returns the whole value.
        const bool editable = value.bytes.size() <= CItemValueFields::kMaxAsciiEdit;
        EXPECT_EQ(Find<QLineEdit>(&dialog, "ascii")->isReadOnly(), !editable);
        EXPECT_TRUE(CaptureMessageBoxes([&] { Find<QPushButton>(&dialog, "ok")->click(); }).empty());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // EXPECT_TRUE prints no operands on failure, so a very long value does not fill the
        // output.
        EXPECT_TRUE(dialog.GetValue() == AsciiItem(value.bytes));
    }
}

// A text pasted when adding a value is taken whole.
TEST(SmlAddDataDlg, APastedTextIsTakenWhole)
{
    for (const LongAsciiValue& value : LongAsciiValues()) {
        SCOPED_TRACE(value.name);
        CSmlAddDataDlg dialog;
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        const QString text = DisplayText(value.bytes);
        // The text the dialog would show for these bytes is pasted through the clipboard with the
        // platform's paste keys.
        QApplication::clipboard()->setText(text);
        auto* ascii = Find<QLineEdit>(&dialog, "ascii");
        ascii->setFocus();
        QTest::keySequence(ascii, QKeySequence::Paste);
        // After the paste the edit holds as many characters as the clipboard text: no length limit
        // cuts it.
        EXPECT_EQ(ascii->text().size(), text.size());
        // A click elsewhere keeps it as typed, editable.
        ChooseType(&dialog, "A");
        EXPECT_FALSE(ascii->isReadOnly());
        EXPECT_EQ(ascii->text(), text);
        Find<QPushButton>(&dialog, "ok")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // A new text is UTF-8, whatever it was copied from.
        EXPECT_TRUE(dialog.GetValue() == AsciiItem(CoreText(text)));
    }
}

// The type changed to a value type and back gives the text it started with.
TEST(SmlAddDataDlg, ATypeChangedAndChangedBackKeepsTheText)
{
    // Each text has runs of blanks, a tab or a CR LF; the second also has non-ASCII bytes.
    const std::string texts[] = {"  a  b\tc ", "\xd6\xd0  \xce\xc4\t", "line one\r\nline two"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        CSmlAddDataDlg dialog;
        dialog.SetValue(AsciiItem(text));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        ChooseType(&dialog, "U4");
        // U4 splits the text into value rows. F8 and then A must still give back the text as first
        // shown, not a join of those rows.
        EXPECT_TRUE(Find<QListWidget>(&dialog, "values")->count() > 0);
        ChooseType(&dialog, "F8");
        ChooseType(&dialog, "A");
        EXPECT_EQ(Text(&dialog, "ascii"), DisplayText(text));
        Find<QPushButton>(&dialog, "ok")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.GetValue() == AsciiItem(text));
    }
}

// A text too long to edit shows its start, read-only, and how long it is;
// a value type refuses it with a message and the dialog stays open.
TEST(SmlAddDataDlg, ATextTooLongToEditIsShownInPartAndKept)
{
    // Each repeat is five bytes, and there is one repeat more than kMaxAsciiEdit / 5, so the text
    // is longer than kMaxAsciiEdit bytes.
    const std::string text = Repeat("\xd6\xd0\xce\xc4 ", CItemValueFields::kMaxAsciiEdit / 5 + 1);
    CSmlAddDataDlg dialog;
    dialog.SetValue(AsciiItem(text));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* ascii = Find<QLineEdit>(&dialog, "ascii");
    EXPECT_TRUE(ascii->isReadOnly());
    // The shown start is the decoded text, it names the byte count, and no replacement character
    // appears, so no character is cut in half.
    EXPECT_TRUE(ascii->text().startsWith(QString::fromUtf8("中文 中文 ")));
    EXPECT_TRUE(ascii->text().contains(QString::number(text.size())));
    EXPECT_FALSE(ascii->text().contains(QChar::ReplacementCharacter));
    ChooseType(&dialog, "U4");
    const std::vector<QString> boxes =
        CaptureMessageBoxes([&] { Find<QPushButton>(&dialog, "ok")->click(); });
    ASSERT_EQ(boxes.size(), 1u);
    // With a value type chosen, OK refuses such a text with one box about the ASCII value. Going
    // back to A, it accepts and keeps the whole text.
    EXPECT_TRUE(boxes[0].startsWith(QString::fromUtf8("A类型值有 "))) << boxes[0].toStdString();
    EXPECT_TRUE(dialog.isVisible());
    ChooseType(&dialog, "A");
    Find<QPushButton>(&dialog, "ok")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.GetValue() == AsciiItem(text));
}
