/*
 * Tests for CItemTree, which shows a stored message body as a tree of item nodes, gives each node
 * a caption and writes the tree back as list text. Each test builds a fresh tree with Show,
 * InsertList or InsertValue before it reads Root, Children, Caption or SerializeTree. Outline and
 * CollectNodes walk a subtree depth-first, each node before its children, in the order Children
 * returns them. The kRoundTrips table feeds two tests: one checks the outline and the written
 * text, the other checks the dialog text of every node. Later tests cover selection and expansion
 * after a build, node ids, edits, caption cutting at whole characters, and a long random run of
 * edits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/wrapper/CommonWrapper.h"
#include "morvane/app/CItemTree.h"
#include "morvane/app/CaptionCut.h"
#include "morvane/app/DisplayEncoding.h"

namespace {

// The captions of a subtree, one line per node, two blanks deeper per level.
std::string Outline(const CItemTree& tree, ItemNodeId node, int depth = 0)
{
    // Indent is two blanks per level. For "L {U1 5}" the root at depth 0 gives "L 1\n" and its
    // child at depth 1 gives "  U1  5\n".
    std::string text = std::string(static_cast<size_t>(depth) * 2, ' ') + tree.Caption(node) + "\n";
    for (ItemNodeId child : tree.Children(node))
        text += Outline(tree, child, depth + 1);
    return text;
}

std::string Outline(const CItemTree& tree)
{
    // Root is read only when the tree has a node. So rows whose body is empty or only blanks
    // expect an empty outline.
    return tree.IsEmpty() ? std::string() : Outline(tree, tree.Root());
}

// One table row. Its written text must be a fixed point: showing it again gives the same outline
// and writes the same text.
struct RoundTrip
{
    std::string stored;   // the message body
    std::string outline;  // what the tree shows
    std::string written;  // what an edit writes back
};

// Every item type, the short forms of tokens, items without a caption row and
// ASCII values that list text must escape.
const RoundTrip kRoundTrips[] = {
    {"", "", ""},
    {" \r\n", "", ""},
    {"A abc", "A \"abc\"\n", "A abc"},
    {"A {hello world}", "A \"hello world\"\n", "A {hello world}"},
    {"A", "A \"\"\n", "A {}"},
    {"A {}", "A \"\"\n", "A {}"},
    {"A x y", "A \"x\"\n", "A x"},
    {"ASCII x", "A \"x\"\n", "A x"},
    {"A \"quoted text\"", "A \"quoted text\"\n", "A {quoted text}"},
    {"A {say \"hi\"}", "A \"say \"hi\"\"\n", "A {say \"hi\"}"},
    {"A \\\"", "A \"\"\"\n", "A {\"}"},
    {"A {C:\\dir\\file}", "A \"C:\\dir\\file\"\n", "A {C:\\dir\\file}"},
    {"A a\\\\", "A \"a\\\"\n", "A a\\\\"},
    {"A \\{x", "A \"{x\"\n", "A \\{x"},
    {"A {你好 世界}", "A \"你好 世界\"\n", "A {你好 世界}"},
    {"B 0x0A 12", "B  0x0A 12\n", "B 0x0A 12"},
    {"B", "B \n", "B"},
    {"BOOL 1", "B  1\n", "B 1"},  // a stored BOOL token is Binary
    {"TF 1 0", "BOOL  1 0\n", "TF 1 0"},
    {"T 1", "BOOL  1\n", "TF 1"},
    {"I1 -128", "I1  -128\n", "I1 -128"},
    {"I2 1 2", "I2  1 2\n", "I2 1 2"},
    {"I4 5", "I4  5\n", "I4 5"},
    {"I8 -9223372036854775808", "I8  -9223372036854775808\n", "I8 -9223372036854775808"},
    {"U1 255", "U1  255\n", "U1 255"},
    {"U16 5", "U1  5\n", "U1 5"},
    {"U2", "U2 \n", "U2"},
    {"U4 1 2", "U4  1 2\n", "U4 1 2"},
    {"U4 9 10 100", "U4  9 10 100\n", "U4 9 10 100"},
    {"U4 {1 2} 3", "U4  {1 2} 3\n", "U4 {1 2} 3"},
    {"B {} {a b} \\{ x", "B  {} {a b} \\{ x\n", "B {} {a b} \\{ x"},
    {"U8 18446744073709551615", "U8  18446744073709551615\n", "U8 18446744073709551615"},
    {"F4 1.5", "F4  1.5\n", "F4 1.5"},
    {"F8 -0.25 1e300", "F8  -0.25 1e300\n", "F8 -0.25 1e300"},
    {"L", "L 0\n", "L"},
    {"LIST {U1 5}", "L 1\n  U1  5\n", "L {U1 5}"},
    {"L {U1 5} {A x}", "L 2\n  U1  5\n  A \"x\"\n", "L {U1 5} {A x}"},
    {"L {A abc} {U4 1 2} {TF 1}", "L 3\n  A \"abc\"\n  U4  1 2\n  BOOL  1\n",
     "L {A abc} {U4 1 2} {TF 1}"},
    {"L {L {L}} {L {U1 1}}", "L 2\n  L 1\n    L 0\n  L 1\n    U1  1\n", "L {L L} {L {U1 1}}"},
    {"L\r\n  {A abc}\r\n  {U1 1}\r\n", "L 2\n  A \"abc\"\n  U1  1\n", "L {A abc} {U1 1}"},
    {"L {} {U1 1} { }", "L 1\n  U1  1\n", "L {U1 1}"},  // empty elements are no items
    // Items without a caption row keep their text.
    {"HEX 0A0B", "HEX 0A0B\n", "HEX 0A0B"},
    {"L {HEX 0A0B} {U1 1}", "L 2\n  HEX 0A0B\n  U1  1\n", "L {HEX 0A0B} {U1 1}"},
    {"L {X 1} {u4 2} {9}", "L 3\n  X 1\n  u4 2\n  9\n", "L {X 1} {u4 2} 9"},
    {"L {A \"x} {U1 1}", "L 2\n  A \"x\n  U1  1\n", "L {A \"x} {U1 1}"},  // no list text
    {"{A x", "{A x\n", "{A x"},
    // Values read at once (plain words, one blank between) or one by one.
    {"U4 1  2", "U4  1 2\n", "U4 1 2"},
    {" U4 1 2 ", "U4  1 2\n", "U4 1 2"},
    {"U4\t1\r\n2", "U4  1 2\n", "U4 1 2"},
    {"A x\ty", "A \"x\"\n", "A x"},
    {"F8 1e300 -0.5 +7", "F8  1e300 -0.5 +7\n", "F8 1e300 -0.5 +7"},
    {"U4 1 2$", "U4  1 {2$}\n", "U4 1 {2$}"},
};

}  // namespace

// Each row is checked twice, once from the stored body and once from what was written. For
// example, "ASCII x" writes "A x", and "A x" must again show A "x" and write "A x", so repeated
// saves cannot drift.
TEST(CItemTree, ShowsEveryItemAndWritesBackWhatItShows)
{
    for (const RoundTrip& c : kRoundTrips) {
        // A new tree for each row keeps ids and the selection of earlier rows out of the check.
        CItemTree tree;
        tree.Show(c.stored);
        EXPECT_EQ(Outline(tree), c.outline) << c.stored;
        EXPECT_EQ(tree.SerializeTree(), c.written) << c.stored;

        // What was written back shows the same tree and is written back as it is.
        CItemTree again;
        again.Show(c.written);
        EXPECT_EQ(Outline(again), c.outline) << c.written;
        EXPECT_EQ(again.SerializeTree(), c.written) << c.written;
    }
}

// Every node of a subtree, in order.
void CollectNodes(const CItemTree& tree, ItemNodeId node, std::vector<ItemNodeId>* nodes)
{
    // Pre-order, the same order Outline prints, so a node list lines up with outline lines.
    nodes->push_back(node);
    for (ItemNodeId child : tree.Children(node))
        CollectNodes(tree, child, nodes);
}

// For every node that is neither a list nor kept as text, ValueType must equal the first word of
// the dialog text. Lists and kept text have an empty ValueType.
TEST(CItemTree, ValueTypeIsWhatTheDialogTextBeginsWith)
{
    for (const RoundTrip& c : kRoundTrips) {
        CItemTree tree;
        tree.Show(c.stored);
        if (tree.IsEmpty())
            continue;
        // When the root is a list, two nodes are inserted from dialog text. This puts a BOOL value
        // and an A value with a blank into every list row as well.
        if (tree.IsList(tree.Root())) {
            tree.InsertValue("BOOL 1 0", tree.Root());
            tree.InsertValue("A {x y}", tree.Root());
        }
        std::vector<ItemNodeId> nodes;
        CollectNodes(tree, tree.Root(), &nodes);
        for (ItemNodeId node : nodes) {
            SCOPED_TRACE(c.stored + " / " + tree.Caption(node));
            if (tree.IsList(node) || tree.IsKeptAsText(node)) {
                EXPECT_EQ(tree.ValueType(node), "");
                continue;
            }
            std::vector<std::string> dialog;
            // The dialog text must split as list text with result 0 and at least one word. ASSERT
            // ends the test here, so dialog[0] is never read from an empty vector.
            ASSERT_EQ(ListSplit(tree.DialogText(node), dialog), 0);
            ASSERT_FALSE(dialog.empty());
            EXPECT_EQ(tree.ValueType(node), dialog[0]);
        }
    }
}

// Each value is joined with ListJoin, so the body is valid list text even for empty, blank,
// braced, backslashed, CR LF or non-ASCII bytes. The caption must show the value raw between
// quotes.
TEST(CItemTree, AsciiValuesComeBackByteForByte)
{
    const std::string values[] = {
        "a\\b", "\"", "say \"hi\"", "\\", "end\\", "{", "}x{", "a b\tc", "line\r\nbreak",
        "\\n", "$x [y]", "", " ", "你好", "\xA0\x85",
    };
    for (const std::string& value : values) {
        const std::string stored = ListJoin(std::vector<std::string>{"A", value});
        CItemTree tree;
        tree.Show(stored);
        ASSERT_FALSE(tree.IsEmpty()) << stored;
        EXPECT_EQ(tree.Caption(tree.Root()), "A \"" + value + "\"");
        std::vector<std::string> written;
        // The written text is compared as split words, so the check holds whatever quoting
        // ListJoin and SerializeTree each choose.
        ASSERT_EQ(ListSplit(tree.SerializeTree(), written), 0) << stored;
        EXPECT_EQ(written, (std::vector<std::string>{"A", value})) << stored;

        // The value dialog opens on the value itself.
        std::vector<std::string> dialog;
        // The value dialog must open on the same two words, with the value unchanged.
        ASSERT_EQ(ListSplit(tree.DialogText(tree.Root()), dialog), 0);
        EXPECT_EQ(dialog, (std::vector<std::string>{"A", value})) << stored;
    }
}

// Nests the value kMaxDepth + 20 times in single-child lists, then walks down from the root,
// counting the root as depth 1.
TEST(CItemTree, ListsDeeperThanTheLimitAreKeptAsText)
{
    std::string deep = "U1 7";
    for (int i = 0; i < CItemTree::kMaxDepth + 20; ++i)
        deep = "L {" + deep + "}";
    CItemTree tree;
    tree.Show(deep);
    int depth = 1;
    ItemNodeId node = tree.Root();
    while (tree.IsList(node)) {
        // Every list on the way must hold exactly one child, or the walk would leave the chain.
        ASSERT_EQ(tree.Children(node).size(), 1u);
        node = tree.Children(node)[0];
        ++depth;
    }
    // kMaxDepth list nodes are built. The next node, at depth kMaxDepth + 1, holds the rest of the
    // body as text.
    EXPECT_EQ(depth, CItemTree::kMaxDepth + 1);
    EXPECT_TRUE(tree.IsKeptAsText(node));
    // The kept text is written back as it came, so the whole body returns byte for byte.
    EXPECT_EQ(tree.SerializeTree(), deep);
}

// After Show, a lone value root has no selection and is not expanded.
TEST(CItemTree, AfterABuildEveryNodeIsVisibleAndTheLastOneSelected)
{
    CItemTree tree;
    tree.Show("U1 5");
    EXPECT_EQ(tree.Selected(), kNoItemNode);  // a lone root is not selected
    EXPECT_FALSE(tree.IsExpanded(tree.Root()));

    // With a list body, every node reports expanded, leaves included. The selection is the last
    // node in pre-order, which here is the root's third child.
    tree.Show("L {U1 1} {L {U2 2} {L}} {A z}");
    const ItemNodeId root = tree.Root();
    const std::vector<ItemNodeId> children = tree.Children(root);
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(tree.Selected(), children[2]);
    EXPECT_EQ(tree.Parent(children[2]), root);
    EXPECT_TRUE(tree.IsExpanded(root));
    const std::vector<ItemNodeId> inner = tree.Children(children[1]);
    ASSERT_EQ(inner.size(), 2u);
    for (ItemNodeId node : {children[0], children[1], children[2], inner[0], inner[1]})
        EXPECT_TRUE(tree.IsExpanded(node)) << tree.Caption(node);

    // A list with no children leaves nothing to select, and this Show replaces the earlier tree.
    tree.Show("L");
    EXPECT_EQ(tree.Selected(), kNoItemNode);
}

// Showing the same text again gives every node a new id. Old ids are unknown afterwards: Contains
// is false, and Caption and SerializeItem return empty strings.
TEST(CItemTree, NodeIdsAreNeverGivenTwice)
{
    CItemTree tree;
    tree.Show("L {U1 1} {U1 2}");
    const ItemNodeId oldRoot = tree.Root();
    const std::vector<ItemNodeId> oldChildren = tree.Children(oldRoot);
    tree.Show("L {U1 1} {U1 2}");
    EXPECT_FALSE(tree.Contains(oldRoot));
    for (ItemNodeId old : oldChildren) {
        EXPECT_FALSE(tree.Contains(old));
        EXPECT_EQ(tree.Caption(old), "");
        EXPECT_EQ(tree.SerializeItem(old), "");
    }
    // Ids only rise, so the new root's id is above the last id of the earlier build.
    EXPECT_GT(tree.Root(), oldChildren.back());
    tree.Clear();
    EXPECT_TRUE(tree.IsEmpty());
    EXPECT_EQ(tree.SerializeTree(), "");
}

// Builds a tree by edits alone. InsertList with no parent makes the root, and a second root is
// refused.
TEST(CItemTree, EditsFollowTheListCountsAndWriteBackWhatIsShown)
{
    CItemTree tree;
    const ItemNodeId root = tree.InsertList(kNoItemNode);
    ASSERT_NE(root, kNoItemNode);
    EXPECT_EQ(Outline(tree), "L 0\n");
    EXPECT_EQ(tree.SerializeTree(), "L");
    EXPECT_EQ(tree.InsertList(kNoItemNode), kNoItemNode);  // one root only

    const ItemNodeId u4 = tree.InsertValue("U4 7", root);
    const ItemNodeId ascii = tree.InsertValue("A {}", root);
    const ItemNodeId boolean = tree.InsertValue("BOOL 1", root);
    const ItemNodeId list = tree.InsertList(root);
    // Each insert selects the new node. This is why deleting inner later moves the selection to
    // its parent.
    EXPECT_EQ(tree.Selected(), list);
    const ItemNodeId inner = tree.InsertValue("A {hello world}", list);
    EXPECT_EQ(tree.Children(list), std::vector<ItemNodeId>{inner});
    // Inserted nodes caption the dialog text as given ("U4 7", "BOOL 1"), while Show puts two
    // blanks after a value type. Either way BOOL is written as TF.
    EXPECT_EQ(Outline(tree), "L 4\n  U4 7\n  A \"\"\n  BOOL 1\n  L 1\n    A \"hello world\"\n");
    EXPECT_EQ(tree.SerializeTree(), "L {U4 7} {A {}} {TF 1} {L {A {hello world}}}");

    // Refused: no item in the text, or a place that takes no child.
    EXPECT_EQ(tree.InsertValue("", root), kNoItemNode);
    EXPECT_EQ(tree.InsertValue("{} 1", root), kNoItemNode);
    EXPECT_EQ(tree.InsertValue("{U4 1", root), kNoItemNode);
    EXPECT_EQ(tree.InsertValue("U4 1", u4), kNoItemNode);
    // Once a root exists, no parent is refused, as InsertList was.
    EXPECT_EQ(tree.InsertValue("U4 1", kNoItemNode), kNoItemNode);
    EXPECT_EQ(tree.InsertList(ascii), kNoItemNode);
    // An id never given out is refused like a value node.
    EXPECT_EQ(tree.InsertValue("U4 1", 9999), kNoItemNode);

    // The dialog's texts, shown as it wrote them.
    EXPECT_EQ(tree.DialogText(boolean), "BOOL 1");
    // ReplaceValue may change a value's type, here U4 to U1. The caption becomes the new dialog
    // text, braces included.
    EXPECT_TRUE(tree.ReplaceValue(u4, "U1 5"));
    EXPECT_TRUE(tree.ReplaceValue(ascii, "A {a \\ b}"));
    EXPECT_EQ(tree.Caption(u4), "U1 5");
    EXPECT_EQ(tree.Caption(ascii), "A {a \\ b}");

    // A list is never changed into a value: its children would be lost.
    EXPECT_FALSE(tree.ReplaceValue(list, "U1 5"));
    // Empty text is refused and the node keeps "U1 5", as the next line's written text shows.
    EXPECT_FALSE(tree.ReplaceValue(u4, ""));
    EXPECT_EQ(tree.SerializeTree(), "L {U1 5} {A {a \\ b}} {TF 1} {L {A {hello world}}}");

    // Deleting a child lowers its list's count from 4 to 3 in the root caption.
    EXPECT_TRUE(tree.Delete(boolean));
    EXPECT_EQ(Outline(tree), "L 3\n  U1 5\n  A {a \\ b}\n  L 1\n    A \"hello world\"\n");
    EXPECT_TRUE(tree.Delete(tree.Children(list)[0]));
    EXPECT_EQ(tree.Selected(), list);  // the parent of the deleted selection
    // A list left with no children is written as a bare L, without braces.
    EXPECT_EQ(tree.SerializeTree(), "L {U1 5} {A {a \\ b}} L");
    // An id that is already gone cannot be deleted again.
    EXPECT_FALSE(tree.Delete(boolean));
    // Deleting the root removes its descendants too, leaving the tree empty with nothing selected.
    EXPECT_TRUE(tree.Delete(root));
    EXPECT_TRUE(tree.IsEmpty());
    EXPECT_FALSE(tree.Contains(u4));
    EXPECT_EQ(tree.SerializeTree(), "");
    EXPECT_EQ(tree.Selected(), kNoItemNode);
}

// From dialog text, an A item keeps one value only when the text has exactly one value word. So "A
// x y" becomes A {} here, while Show keeps "x" from the same text. Other types keep all their
// words, and an empty U4 captions as "U4 " with a trailing blank.
TEST(CItemTree, AsciiFromTheDialogKeepsExactlyOneValue)
{
    struct Case
    {
        std::string dialog;
        std::string caption;
        std::string written;
    };
    const Case cases[] = {
        {"A {}", "A \"\"", "A {}"},
        {"A", "A \"\"", "A {}"},
        {"A x", "A \"x\"", "A x"},
        {"A x y", "A \"\"", "A {}"},
        {"A {x y}", "A \"x y\"", "A {x y}"},
        {"U4", "U4 ", "U4"},
        {"U4 1 2", "U4 1 2", "U4 1 2"},
        {"F4 {1 2}", "F4 {1 2}", "F4 {1 2}"},
        {"BOOL 1 0", "BOOL 1 0", "TF 1 0"},
    };
    for (const Case& c : cases) {
        CItemTree tree;
        // With no parent on an empty tree, the value itself becomes the root.
        const ItemNodeId node = tree.InsertValue(c.dialog, kNoItemNode);
        ASSERT_NE(node, kNoItemNode) << c.dialog;
        EXPECT_EQ(tree.Caption(node), c.caption) << c.dialog;
        EXPECT_EQ(tree.SerializeTree(), c.written) << c.dialog;
    }
}

// The start of a caption: never more than room, never part of a character,
// the whole caption when it fits.
TEST(CItemTree, ACaptionStartEndsOnAWholeCharacter)
{
    const std::string grin = "\xf0\x9f\x98\x80";
    const std::string gbk = "\xd6\xd0\xce\xc4";  // 中文 in GBK
    std::string grins, gbks, cjk;
    for (int i = 0; i < 40; ++i) {
        grins += grin;
        gbks += gbk;
        cjk += "\xe4\xb8\xad";
    }
    // Repeated multi-byte sequences, a list whose child holds them, many values under B, and an
    // item kept as text. This way every kind of node gets cut.
    const std::string bodies[] = {
        "A " + grins, "A " + gbks, "A " + cjk, "L {A " + gbks + "} {U4 1 2 3}",
        "B 1 2 3 4 5 6 7 8 9 10 11 12", "X " + gbks,
    };
    for (const std::string& body : bodies) {
        CItemTree tree;
        tree.Show(body);
        std::vector<ItemNodeId> nodes;
        CollectNodes(tree, tree.Root(), &nodes);
        for (ItemNodeId node : nodes) {
            const std::string caption = tree.Caption(node);
            // Room runs from 0 to one past the caption size. whole must be true exactly when room
            // reaches the size, and the text must end where WholeCharactersEnd says.
            for (size_t room = 0; room <= caption.size() + 1; ++room) {
                const CaptionHead head = tree.CaptionStart(node, room);
                SCOPED_TRACE(body.substr(0, 12) + " room " + std::to_string(room));
                EXPECT_EQ(head.whole, room >= caption.size());
                EXPECT_EQ(head.text.size(), WholeCharactersEnd(caption, room));
                EXPECT_EQ(caption.substr(0, head.text.size()), head.text);
                // lastLineUtf8 is checked only when the caption was cut, and must match whether
                // the whole caption is UTF-8.
                if (!head.whole) {
                    EXPECT_EQ(head.lastLineUtf8, IsUtf8(caption));
                }
            }
        }
    }
}

// The same for captions of megabytes, cut without making them whole.
TEST(CItemTree, ALongCaptionStartEndsOnAWholeCharacter)
{
    std::string gbks, grins, values;
    // Steps by 4 bytes, so each repeated sequence reaches about kWholeCaptionCut bytes. The "A "
    // prefix and the quotes then push the caption past that limit, as checked below.
    for (size_t i = 0; i < CItemTree::kWholeCaptionCut; i += 4) {
        gbks += "\xd6\xd0\xce\xc4";
        grins += "\xf0\x9f\x98\x80";
        values += " " + std::to_string(i % 1000) + " " + std::to_string(i);
    }
    for (const std::string& body : {"A " + gbks, "A " + grins, "U4" + values, "A {x " + gbks + "}"}) {
        CItemTree tree;
        tree.Show(body);
        const std::string caption = tree.Caption(tree.Root());
        ASSERT_GT(caption.size(), CItemTree::kWholeCaptionCut);
        // Three windows of six rooms each: at the start, from 40001, and the last six bytes before
        // the end. The cuts therefore fall at every offset inside the multi-byte sequences.
        for (const size_t start : {size_t{0}, size_t{40001}, caption.size() - 6}) {
            for (size_t room = start; room < start + 6; ++room) {
                const CaptionHead head = tree.CaptionStart(tree.Root(), room);
                SCOPED_TRACE(body.substr(0, 6) + " room " + std::to_string(room));
                EXPECT_FALSE(head.whole);
                EXPECT_EQ(head.text.size(), WholeCharactersEnd(caption, room));
                // EXPECT_TRUE with compare keeps a failure from printing megabyte strings.
                EXPECT_TRUE(caption.compare(0, head.text.size(), head.text) == 0);
                EXPECT_EQ(head.lastLineUtf8, IsUtf8(caption));
            }
        }
        // Room equal to the size gives the whole caption even at this length.
        EXPECT_TRUE(tree.CaptionStart(tree.Root(), caption.size()).text == caption);
    }
}

// A body of many items, edited in every way many times, writes back what a
// plain list of its items would; each node knows its place among its
// siblings, and dropped texts are given back without losing a kept one.
TEST(CItemTree, ManyEditsKeepEveryItemInItsPlace)
{
    // 2000 U4 children are mirrored in items. Every edit below is made both to the tree and to
    // items, and the two are compared after each step.
    std::vector<std::string> items;
    std::string body = "L";
    for (int i = 0; i < 2000; ++i) {
        items.push_back("U4 " + std::to_string(i));
        body += " {" + items.back() + "}";
    }
    CItemTree tree;
    tree.Show(body);
    const ItemNodeId root = tree.Root();
    ASSERT_EQ(tree.NodeCount(), items.size() + 1);
    // A B value of 60000 numbers, used as the large replacement text.
    std::string bigValue = "B";
    for (int i = 0; i < 60000; ++i)
        bigValue += " " + std::to_string(i % 256);
    uint32_t seed = 7;
    // A linear congruential generator: uint32_t wraps the product modulo 2^32, and the low 8 bits
    // are dropped. Seed 7 makes the run repeatable.
    const auto next = [&seed](size_t bound) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<size_t>(seed >> 8) % bound;
    };
    for (int step = 0; step < 300; ++step) {
        // row is drawn from the current count even on insert steps, where it goes unused.
        const size_t row = next(items.size());
        switch (step % 3) {
        case 0:
            ASSERT_TRUE(tree.Delete(tree.Child(root, row)));
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(row));
            break;
        case 1: {
            // Steps with step % 3 == 1 alternate: odd steps 1, 7, 13 write bigValue, and even
            // steps 4, 10 write "U1 4", "U1 10".
            const std::string text = step % 2 ? bigValue : "U1 " + std::to_string(step % 256);
            ASSERT_TRUE(tree.ReplaceValue(tree.Child(root, row), text));
            items[row] = text;
            break;
        }
        default:
            // InsertValue appends at the end of the root's children, which matches push_back.
            ASSERT_NE(tree.InsertValue("I2 " + std::to_string(step), root), kNoItemNode);
            items.push_back("I2 " + std::to_string(step));
        }
        ASSERT_EQ(tree.ChildCount(root), items.size()) << step;
        // A replaced value, however large, stays one node, so NodeCount is always the item count
        // plus the root.
        ASSERT_EQ(tree.NodeCount(), items.size() + 1) << step;
    }
    for (size_t row = 0; row < items.size(); ++row)
        ASSERT_EQ(tree.Row(tree.Child(root, row)), row);
    std::vector<std::string> written{"L"};
    written.insert(written.end(), items.begin(), items.end());
    // The written tree must equal a plain ListJoin of "L" and the mirrored items.
    EXPECT_TRUE(tree.SerializeTree() == ListJoin(written));
}
