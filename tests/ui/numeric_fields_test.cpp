#include "ui/numeric_fields.h"

#include "ui/atlas_cells.h"
#include "widget_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace
{

using NumericFields = WidgetTest;

// Fields at x 100 (cells 100, 110, 120, ...), baseline 200.
constexpr float FieldX = 100, FieldY = 200;

TEST_F(NumericFields, UpperHalfAddsLowerHalfSubtractsTheCellsPlace)
{
    // 4 digits, 2 decimals: 3.5 shows as 03.50.
    const struct {
        float mx, my;
        int result;
        float expected;
    } cases[] = {
        {105, 210, 1, 13.5f},    {115, 199, 1, 2.5f},    {125, 203, 1, 3.6f},
        {135, 202.9f, 1, 3.49f}, {105, 182, 1, -6.5f},   {105, 224, 1, 13.5f},
        {105, 181.9f, 0, 3.5f},  {105, 224.1f, 0, 3.5f}, {140.1f, 210, 0, 3.5f},
        {99.9f, 210, 0, 3.5f},   {110, 210, 1, 13.5f}, // the edge two cells share steps the left
                                                       // one
    };
    for (const auto& c : cases) {
        float v = 3.5f;
        frame(c.mx, c.my, 1);
        EXPECT_EQ(BTN_flt_range(FieldX, FieldY, &v, 4, 2, -100, 100, ""), c.result)
            << c.mx << "," << c.my;
        EXPECT_FLOAT_EQ(v, c.expected) << c.mx << "," << c.my;
    }
}

// Every kind of field, bound to a value outside its range or finer than it
// shows: the field shows the held value rounded, never a clamped one; frames
// without a click leave the variable exactly as it was (a definition read
// and saved unedited stays byte for byte), and one click on the upper half
// of the last cell steps the shown number, which a value beyond the upper
// bound can't do.
TEST_F(NumericFields, ShowTheHeldValueRoundedAndStoreOnlyAClick)
{
    enum kind_t { flt_range, flt, flt_rangeij, fltij, int_range, int_digits, dob_range };
    const struct {
        kind_t kind;
        double value;
        int digits, decimals;
        float lo, hi; // for the digit kinds, lo is the signed flag
        const char* shown;
        double stepped; // after an upper-half click on the last cell
    } cases[] = {
        {flt_range, 2.46, 3, 1, 0, 10, "02.5", 2.6},
        {flt_range, -1.5, 4, 3, -1, 2, "-1.500", -1.499},   // a road object beside the road
        {flt_range, -1.0, 4, 3, -1, 2, "-1.000", -0.999},   // on the bound
        {flt_range, 2.2, 4, 3, -1, 2, "2.200", 2.2},        // above: no step farther out
        {flt_range, 2.0, 4, 3, -1, 2, "2.000", 2.0},        // on the bound
        {flt_range, 12.5, 3, 0, 0, 100, "013", 14},         // a tree's percent
        {flt_range, 0.24707, 5, 4, 0, 1, "0.2471", 0.2472}, // a texture coordinate
        {flt_range, 18.75, 3, 1, 0, 99, "18.8", 18.9},      // a tree's height
        {flt_range, 0.999, 3, 2, 0, 0.999f, "1.00", 0.999}, // rounding passes hi
        {flt_range, 1e30, 3, 1, 0, 99.9f, "1.00x0", 1e30},
        {flt, 500, 3, 1, 1, 0, "5.00x2", 500},
        {flt, -0.125, 3, 2, 1, 0, "-0.13", -0.12},
        {flt_rangeij, 7.25, 3, 1, 0, 99, "07.3", 7.4},
        {fltij, -500, 3, 1, 1, 0, "-5.00x2", -499.9},
        {int_range, 7, 2, 0, 0, 5, "07", 7},
        {int_range, 5, 2, 0, 0, 5, "05", 5},
        {int_range, 4, 2, 0, 0, 5, "04", 5},
        {int_digits, -3, 2, 0, 0, 0, "-03", -2},
        {dob_range, 123.456789, 3, 1, 0, 10, "1.24x2", 123.456789},
        {dob_range, -0.5, 3, 1, 0, 10, "-00.5", -0.4},
    };
    for (const auto& c : cases) {
        float f = (float)c.value;
        int n = c.kind == int_range || c.kind == int_digits ? (int)c.value : 0;
        double d = c.value;
        const bool on_grid = c.kind == flt_rangeij || c.kind == fltij;
        // The grid kinds at column 1, row 3.
        const float x = on_grid ? 150 - 10 * (float)c.digits : FieldX, y = on_grid ? 175 : FieldY;
        auto field = [&] {
            switch (c.kind) {
            case flt_range:
                return BTN_flt_range(x, y, &f, c.digits, c.decimals, c.lo, c.hi, "");
            case flt:
                return BTN_flt(x, y, &f, c.digits, c.decimals, (int)c.lo, "");
            case flt_rangeij:
                return BTN_flt_rangeij(1, 3, &f, c.digits, c.decimals, c.lo, c.hi, "");
            case fltij:
                return BTN_fltij(1, 3, &f, c.digits, c.decimals, (int)c.lo, "");
            case int_range:
                return BTN_int_range(x, y, &n, c.digits, c.lo, c.hi, "");
            case int_digits:
                return BTN_int(x, y, &n, c.digits, (int)c.lo, "");
            case dob_range:
                return BTN_dob_range(x, y, &d, c.digits, c.decimals, c.lo, c.hi, "");
            }
            return -1;
        };
        auto bound = [&]() -> double {
            if (c.kind == int_range || c.kind == int_digits) return n;
            return c.kind == dob_range ? d : f;
        };
        const double before = bound();
        const float last_cell = x + 10 * (float)(c.digits - 1) + 5;

        // Frames with the mouse away, over the field, and clicking while a
        // menu is open.
        frame(0, 0);
        EXPECT_EQ(field(), 0);
        frame(last_cell, y + 4);
        EXPECT_EQ(field(), 0);
        mnw.menu_open = 1519;
        frame(last_cell, y + 10, 1);
        EXPECT_EQ(field(), 0);
        mnw.menu_open = -1;
        frame(0, 0);
        EXPECT_EQ(mono_text([&] { field(); }), c.shown) << c.value;
        EXPECT_EQ(bound(), before) << c.value << ": changed without a click";

        frame(last_cell, y + 10, 1);
        EXPECT_EQ(field(), 1) << c.value;
        if (c.kind == dob_range)
            EXPECT_EQ(bound(), c.stepped) << c.value;
        else
            EXPECT_FLOAT_EQ((float)bound(), (float)c.stepped) << c.value;
    }
}

// A click steps the shown value and keeps it within the range, or, for a
// value beyond a bound, no farther from it than it was: it steps back toward
// the range from where it is, and a step away leaves it. The range kinds run
// from 0 to 10, the digit kinds (2 digits, unsigned) from 0 to 99; every
// click is on the last cell, worth 1.
TEST_F(NumericFields, AClickStepsWithinTheRangeOrTowardIt)
{
    enum kind_t { flt_range, dob_range, int_range, flt, int_digits };
    const struct {
        kind_t kind;
        double value;
        bool up;
        double stored;
    } cases[] = {
        {dob_range, 500, false, 499},
        {dob_range, 11, false, 10},
        {dob_range, 10, false, 9},
        {dob_range, 10, true, 10},
        {dob_range, 9, true, 10},
        {dob_range, -5, true, -4},
        {dob_range, -1, true, 0},
        {dob_range, 0, true, 1},
        {dob_range, 0, false, 0},
        {dob_range, 10.6, false, 10}, // from the shown 11
        {dob_range, 500, true, 500},
        {dob_range, -5, false, -5},
        {dob_range, 10.4, true, 10.4},
        {flt_range, 500, false, 499},
        {flt_range, 11, false, 10},
        {flt_range, 10, false, 9},
        {flt_range, -1, true, 0},
        {flt_range, 0, true, 1},
        {flt_range, 1, false, 0},
        {flt_range, 11, true, 11},
        {flt_range, -1, false, -1},
        {int_range, 500, false, 499},
        {int_range, 11, false, 10},
        {int_range, 10, false, 9},
        {int_range, -1, true, 0},
        {int_range, 0, true, 1},
        {int_range, -7, false, -7},
        {int_range, 11, true, 11},
        {flt, 500, false, 499},
        {flt, 100, false, 99},
        {flt, 99, false, 98},
        {flt, -1, true, 0},
        {flt, 0, true, 1},
        {flt, 100, true, 100},
        {int_digits, 500, false, 499},
        {int_digits, 100, false, 99},
        {int_digits, 99, true, 99},
        {int_digits, -5, true, -4},
        {int_digits, 0, true, 1},
        {int_digits, -1, false, -1},
    };
    for (const auto& c : cases) {
        float f = (float)c.value;
        double d = c.value;
        int n = (int)c.value;
        const int digits = c.kind == flt || c.kind == int_digits ? 2 : 3;
        frame(FieldX + 10 * (float)(digits - 1) + 5, c.up ? FieldY + 10 : FieldY - 10, 1);
        int result = 0;
        double stored = 0;
        switch (c.kind) {
        case flt_range:
            result = BTN_flt_range(FieldX, FieldY, &f, digits, 0, 0, 10, "");
            stored = f;
            break;
        case dob_range:
            result = BTN_dob_range(FieldX, FieldY, &d, digits, 0, 0, 10, "");
            stored = d;
            break;
        case int_range:
            result = BTN_int_range(FieldX, FieldY, &n, digits, 0, 10, "");
            stored = n;
            break;
        case flt:
            result = BTN_flt(FieldX, FieldY, &f, digits, 0, 0, "");
            stored = f;
            break;
        case int_digits:
            result = BTN_int(FieldX, FieldY, &n, digits, 0, "");
            stored = n;
            break;
        }
        EXPECT_EQ(result, 1) << c.kind << " " << c.value;
        EXPECT_EQ(stored, c.stored) << c.kind << " " << c.value << (c.up ? " up" : " down");
    }
}

TEST_F(NumericFields, StepsClampAtTheRange)
{
    // 3 digits, 0 decimals, 0 .. 360: 250 steps down by 100 to 150, 50, then 0.
    float v = 250;
    for (float expected : {150.0f, 50.0f, 0.0f}) {
        frame(105, 199, 1);
        EXPECT_EQ(BTN_flt_range(FieldX, FieldY, &v, 3, 0, 0, 360, ""), 1);
        EXPECT_EQ(v, expected);
    }
    // 5 digits, 4 decimals, 0 .. 1: the first cell adds 1 and the clamp holds 1.
    v = 0.75f;
    for (int i = 0; i < 2; ++i) {
        frame(105, 210, 1);
        EXPECT_EQ(BTN_flt_range(FieldX, FieldY, &v, 5, 4, 0, 1, ""), 1);
        EXPECT_EQ(v, 1.0f);
    }
}

TEST_F(NumericFields, OnlyTheLeftmostTenCellsStep)
{
    float v = 0;
    frame(FieldX + 105, 210, 1); // cell 10 of 12
    EXPECT_EQ(BTN_flt_range(FieldX, FieldY, &v, 12, 0, -1e12f, 1e12f, ""), 0);
    frame(FieldX + 95, 210, 1); // cell 9: worth 100
    EXPECT_EQ(BTN_flt_range(FieldX, FieldY, &v, 12, 0, -1e12f, 1e12f, ""), 1);
    EXPECT_EQ(v, 100.0f);
}

TEST_F(NumericFields, HelpOnlyNearTheBaselineAndArrowsOverEveryCell)
{
    float v = 1;
    const std::string label = "Height|m{ Wall height";
    const struct {
        float my;
        const char* help;
    } cases[] = {{198, "Wall height"}, {208, "Wall height"}, {197.9f, ""}, {210, ""}, {180, ""}};
    for (const auto& c : cases) {
        frame(115, c.my);
        BTN_flt_range(FieldX, FieldY, &v, 3, 1, 0, 10, label);
        EXPECT_EQ(help(), c.help) << c.my;
    }
    auto up =
        pieces([&] { BTN_flt_range(FieldX, FieldY, &v, 3, 1, 0, 10, label); }, ATL_DIGIT_ARROW_UP);
    auto down = pieces([&] { BTN_flt_range(FieldX, FieldY, &v, 3, 1, 0, 10, label); },
                       ATL_DIGIT_ARROW_DOWN);
    ASSERT_EQ(up.size(), 3u);
    ASSERT_EQ(down.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR3(up[k].x0, FieldX + 10 * k - 1);
        EXPECT_NEAR3(up[k].y0, FieldY + 9);
        EXPECT_NEAR3(down[k].y0, FieldY - 19);
    }
    EXPECT_TRUE(
        pieces([&] { BTN_display_number(FieldX, FieldY, 2, 3, 1, label); }, ATL_DIGIT_ARROW_UP)
            .empty());
}

// Fields called while a group lives are drawn when it ends, each from its
// variable then: a change the caller makes after a click shows in the frame
// of the click, as does one made after a group opened inside it ended; a
// value no one changed shows as its field left it. Outside a group each
// field shows what its own call left. The click steps the float field (y
// 200) up in its last cell; the double (y 150) and the int (y 100) are not
// clicked, the int changed after its inner group.
TEST_F(NumericFields, AGroupDrawsItsFieldsFromTheirValuesAtItsEnd)
{
    const struct {
        bool grouped;
        const char *f, *d, *n;
    } cases[] = {{true, "01.25", "03.50", "0,007"}, {false, "03.51", "03.50", "0,035"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grouped ? "grouped" : "alone");
        auto fields = [&] {
            float f = 3.5f;
            double d = 3.5;
            int n = 35;
            std::optional<BTN_field_group> group;
            if (c.grouped) group.emplace();
            if (BTN_flt_range(FieldX, FieldY, &f, 4, 2, -100, 100, "")) f = 1.25f;
            BTN_dob_range(FieldX, FieldY - 50, &d, 4, 2, -100, 100, "");
            {
                std::optional<BTN_field_group> inner;
                if (c.grouped) inner.emplace();
                BTN_int_range(FieldX, FieldY - 100, &n, 4, -100, 100, "");
            }
            n = 7;
        };
        const char* shown[] = {c.f, c.d, c.n};
        for (int i = 0; i < 3; ++i) {
            frame(FieldX + 35, FieldY + 10, 1);
            const float y = FieldY - 50 * (float)i;
            EXPECT_EQ(mono_text(fields, -1e30f, 1e30f, y - 10, y + 10), shown[i]) << i;
        }
    }
}

TEST_F(NumericFields, DoubleKeepsItsValueUntilAClick)
{
    double d = 123.456789;
    frame(0, 0);
    EXPECT_EQ(BTN_dob_range(FieldX, FieldY, &d, 3, 1, 0, 10, ""), 0);
    EXPECT_EQ(d, 123.456789);
    frame(125, 190, 1);
    EXPECT_EQ(BTN_dob_range(FieldX, FieldY, &d, 3, 1, 0, 10, ""), 1);
    EXPECT_EQ(d, 123.4) << "the nearest double to the stepped number";
}

// A stepped value is the decimal number the field shows, held as the
// nearest float or double to it: float sums of the places don't drift, and
// "%f" writes a double as shown. Clicks on the upper (n > 0) or lower half of
// one cell.
TEST_F(NumericFields, ASteppedValueIsTheNumberShown)
{
    const struct {
        bool is_double;
        double value;
        int digits, decimals, cell, clicks;
        const char* written; // "%f" of the held value
    } cases[] = {
        {true, 24.0, 5, 2, 3, 2, "24.200000"}, // a facade's X Scale, by its 0.1 arrow
        {true, 24.2, 5, 2, 3, -2, "24.000000"}, {true, 24.0, 5, 2, 4, 7, "24.070000"},
        {false, 0, 4, 3, 3, 10, "0.010000"},    {false, 1.5, 4, 1, 3, -15, "0.000000"},
    };
    for (const auto& c : cases) {
        double d = c.value;
        float f = (float)c.value;
        const float mx = FieldX + 10 * (float)c.cell + 5;
        for (int i = 0; i < std::abs(c.clicks); ++i) {
            frame(mx, c.clicks > 0 ? FieldY + 10 : FieldY - 10, 1);
            if (c.is_double)
                EXPECT_EQ(BTN_dob_range(FieldX, FieldY, &d, c.digits, c.decimals, 0, 99, ""), 1);
            else
                EXPECT_EQ(BTN_flt_range(FieldX, FieldY, &f, c.digits, c.decimals, 0, 99, ""), 1);
        }
        char buf[64];
        snprintf(buf, sizeof buf, "%f", c.is_double ? d : (double)f);
        EXPECT_STREQ(buf, c.written) << c.value << " by " << c.clicks;
        if (!c.is_double) {
            const float nearest = strtof(c.written, nullptr);
            EXPECT_EQ(f, nearest) << c.value << " by " << c.clicks;
        }
    }
}

TEST_F(NumericFields, IntVariantsAndDerivedRanges)
{
    int i = 7;
    frame(0, 0);
    BTN_int_range(FieldX, FieldY, &i, 2, 0, 5, "");
    EXPECT_EQ(i, 7);
    frame(105, 210, 1);
    EXPECT_EQ(BTN_int_range(FieldX, FieldY, &i, 2, -50, 50, ""), 1);
    EXPECT_EQ(i, 17);

    const struct {
        int digits, decimals;
        float max;
    } maxima[] = {
        {3, 1, 99.9f}, {1, 0, 9}, {4, 2, 99.99f}, {10, 0, 9999999999.0f}, {5, 4, 9.9999f}};
    for (const auto& m : maxima)
        EXPECT_FLOAT_EQ(BTN_digit_max(m.digits, m.decimals), m.max);

    // The derived ranges, as a step on the last cell meets them: 3 digits, 1
    // decimal, signed, -99.9 to 99.9; unsigned from 0; 2 digits, 0 to 99.
    const struct {
        float value;
        int is_signed;
        bool up;
        float stepped;
    } bounds[] = {{99.8f, 1, true, 99.9f},    {99.9f, 1, true, 99.9f}, {-99.8f, 1, false, -99.9f},
                  {-99.9f, 1, false, -99.9f}, {0.1f, 0, false, 0},     {0, 0, false, 0}};
    for (const auto& b : bounds) {
        float f = b.value;
        frame(125, b.up ? 210 : 190, 1);
        EXPECT_EQ(BTN_flt(FieldX, FieldY, &f, 3, 1, b.is_signed, ""), 1);
        EXPECT_FLOAT_EQ(f, b.stepped) << b.value;
    }
    for (int start : {98, 99}) {
        i = start;
        frame(115, 210, 1);
        EXPECT_EQ(BTN_int(FieldX, FieldY, &i, 2, 0, ""), 1);
        EXPECT_EQ(i, 99) << start;
    }
}

TEST_F(NumericFields, GridPlacesTheDigitsAtTheColumnsRightEdge)
{
    // Column 0, row 0, 4 digits: x = 35, y = 25.
    float v = 0;
    frame(40, 35, 1);
    EXPECT_EQ(BTN_fltij(0, 0, &v, 4, 0, 0, ""), 1);
    EXPECT_EQ(v, 1000.0f);
    frame(34, 35, 1);
    EXPECT_EQ(BTN_flt_rangeij(0, 0, &v, 4, 0, 0, 5000, ""), 0);
    frame(75 + 35 + 5, 50 + 25 + 10, 1);
    EXPECT_EQ(BTN_flt_rangeij(1, 1, &v, 4, 0, 0, 5000, ""), 1);
    EXPECT_EQ(v, 2000.0f);
}

} // namespace
