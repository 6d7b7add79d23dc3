/*
 * Checks the row of one-character cells that BTN_chars edits in place: a press steps the character
 * of the cell it hits through a cycle, forwards or backwards depending on the height of the mouse.
 */
#include "ui/char_field.h"

#include "widget_fixture.h"

namespace
{

using CharField = WidgetTest;

// A field at x 100 (cells 100, 110, ...), baseline 200: below 203 steps
// forward, at or above it back.
constexpr float X = 100, Y = 200;

TEST_F(CharField, StepsThroughTheSymbolCycle)
{
    // The cycle is space, 0 to 9, A to Z, '-', then space again; a zero byte and '.' step as '0'
    // does, and a small letter as its capital.
    const struct {
        char before;
        float my;
        char after;
    } cases[] = {
        {'q', 190, 'R'}, {'q', 210, 'P'}, {'\0', 190, '1'}, {'\0', 210, ' '}, {'.', 190, '1'},
        {'Z', 190, '-'}, {'-', 190, ' '}, {' ', 210, '-'},  {'9', 190, 'A'},  {'A', 210, '9'},
        {'0', 210, ' '}, {'A', 203, '9'}, // the middle line steps back
        {'A', 182, 'B'}, {'A', 224, '9'}, {'A', 181, 'A'},  {'A', 225, 'A'},
    };
    for (const auto& c : cases) {
        char text[1] = {c.before};
        frame(105, c.my, 1);
        BTN_chars(X, Y, text, 1, "");
        EXPECT_EQ(text[0], c.after) << "'" << c.before << "' at " << c.my;
    }
}

TEST_F(CharField, OnlyTheCellsTheClickReachesChange)
{
    char text[3] = {'a', 'b', '1'};
    frame(105, 190, 1);
    BTN_chars(X, Y, text, 3, "");
    EXPECT_EQ(std::string(text, 3), "Bb1");
    // The border belongs to both cells, so 'B' and 'b' each step to 'C'.
    frame(110, 190, 1); // the border between cells 0 and 1
    BTN_chars(X, Y, text, 3, "");
    EXPECT_EQ(std::string(text, 3), "CC1");
    frame(125, 190); // no press
    BTN_chars(X, Y, text, 3, "");
    EXPECT_EQ(std::string(text, 3), "CC1");
}

TEST_F(CharField, ReactsAndHelpsWhileAMenuIsOpen)
{
    char text[2] = {'A', 'B'};
    mnw.menu_open = 1519;
    frame(115, 205, 1);
    BTN_chars(X, Y, text, 2, "Code{ Two letters");
    EXPECT_EQ(std::string(text, 2), "AA");
    EXPECT_EQ(help(), "Two letters");
    // The help area ends sooner than the click area, which reaches y 224.
    frame(115, 209);
    BTN_chars(X, Y, text, 2, "Code{ Two letters");
    EXPECT_EQ(help(), "");
}

TEST_F(CharField, DrawsEachCharacterInItsCell)
{
    // A zero byte draws nothing and does not end the field.
    char text[3] = {'A', '\0', '7'};
    frame(0, 0);
    auto drawn = texts([&] { BTN_chars(X, Y, text, 3, ""); });
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, "A7");
    EXPECT_NEAR3(drawn[0].x, X + 3);
}

} // namespace
