// The axis labels: their separators from the user's numeric locale, their
// room, and the pixel they keep clear of the ticks at every font size.

#include "MapScene.h"
#include "mapview/ChartGeometry.h"
#include "mapview/painter/ChartPainter.h"

#include <QImage>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

const QString kNbsp(QChar(0x00A0));

struct LocaleCase {
    const char* name;
    const char* locale;
    QString thousands;  // 1500
    QString negative;   // -9.3
    QString large;      // 1234567.125
};

void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

class LocaleLabelTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleLabelTest, SeparatorsComeFromTheNumericLocale)
{
    const LocaleCase& c = GetParam();
    const NumberSeparators separators = SeparatorsOfLocale(c.locale);
    EXPECT_EQ(FormatAxisLabel(1500, separators), c.thousands);
    EXPECT_EQ(FormatAxisLabel(-9.3, separators), c.negative);
    EXPECT_EQ(FormatAxisLabel(1234567.125, separators), c.large);
    EXPECT_EQ(FormatAxisLabel(-300, separators), "-300");
}

// Qt's own locale data, so no locale needs to be generated on the machine.
INSTANTIATE_TEST_SUITE_P(Locales, LocaleLabelTest,
    ::testing::Values(
        LocaleCase{"ru_RU", "ru_RU.UTF-8", "1" + kNbsp + "500", "-9,3", "1" + kNbsp + "234" + kNbsp + "567,125"},
        LocaleCase{"de_DE", "de_DE.UTF-8", "1.500", "-9,3", "1.234.567,125"},
        LocaleCase{"en_US", "en_US.UTF-8", "1,500", "-9.3", "1,234,567.125"},
        LocaleCase{"en_US_plain", "en_US", "1,500", "-9.3", "1,234,567.125"},
        LocaleCase{"de_DE_modifier", "de_DE.UTF-8@euro", "1.500", "-9,3", "1.234.567,125"},
        // No convention of a people: today's labels.
        LocaleCase{"C", "C", "1" + kNbsp + "500", "-9,3", "1" + kNbsp + "234" + kNbsp + "567,125"},
        LocaleCase{"C_UTF8", "C.UTF-8", "1" + kNbsp + "500", "-9,3", "1" + kNbsp + "234" + kNbsp + "567,125"},
        LocaleCase{"POSIX", "POSIX", "1" + kNbsp + "500", "-9,3", "1" + kNbsp + "234" + kNbsp + "567,125"},
        LocaleCase{"none", "", "1" + kNbsp + "500", "-9,3", "1" + kNbsp + "234" + kNbsp + "567,125"},
        LocaleCase{"unknown", "xx_YY.UTF-8", "1" + kNbsp + "500", "-9,3", "1" + kNbsp + "234" + kNbsp + "567,125"}),
    [](const ::testing::TestParamInfo<LocaleCase>& info) { return std::string(info.param.name); });

// Sets environment variables for one test and puts back what was there.
class Environment {
public:
    Environment(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
            saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
            qunsetenv(name);
        }
        for (const auto& [name, value] : values)
            qputenv(name, value);
    }
    ~Environment()
    {
        for (const Saved& s : saved_)
            s.set ? qputenv(s.name, s.value) : qunsetenv(s.name);
    }

private:
    struct Saved {
        const char* name;
        bool set;
        QByteArray value;
    };
    std::vector<Saved> saved_;
};

TEST(LocaleLabelTest, TheChartFindsTheLocaleAsTheCLibraryDoes)
{
    const struct {
        const char* name;
        std::initializer_list<std::pair<const char*, const char*>> environment;
        QString decimal;
    } cases[] = {
        {"LANG alone", {{"LANG", "de_DE.UTF-8"}}, ","},
        {"LC_NUMERIC over LANG", {{"LANG", "de_DE.UTF-8"}, {"LC_NUMERIC", "en_US.UTF-8"}}, "."},
        {"LC_ALL over both", {{"LANG", "en_US.UTF-8"}, {"LC_NUMERIC", "en_US.UTF-8"}, {"LC_ALL", "de_DE.UTF-8"}}, ","},
        {"nothing", {}, ","},
    };
    for (const auto& c : cases) {
        const Environment environment(c.environment);
        MapScene scene;
        EXPECT_EQ(scene.chart->NumberSeparatorsInUse().decimal, c.decimal) << c.name;
    }
}

TEST(LocaleLabelTest, LabelsDrawAndMeasureTheLocalesText)
{
    MapScene scene;
    scene.Start();
    scene.series1->AddXY(15000, 15000.5, "", clWhite);
    for (const char* locale : {"ru_RU.UTF-8", "de_DE.UTF-8", "en_US.UTF-8"}) {
        const NumberSeparators separators = SeparatorsOfLocale(locale);
        scene.chart->SetNumberSeparators(separators);
        const ChartLayout layout = scene.chart->Layout();
        const LabelMetrics metrics = MetricsOf(scene.chart->LabelFont(), separators);
        int widest = 0;
        for (const AxisLayout* axis : {&layout.x, &layout.y}) {
            ASSERT_EQ(axis->texts.size(), axis->labels.size()) << locale;
            for (std::size_t i = 0; i < axis->labels.size(); ++i)
                EXPECT_EQ(axis->texts[i], FormatAxisLabel(axis->labels[i], separators)) << locale;
        }
        for (const QString& text : layout.y.texts)
            widest = std::max(widest, metrics.width(text));
        EXPECT_EQ(layout.yLabelWidth, widest) << locale;
        EXPECT_TRUE(layout.y.texts.back().contains(separators.group)) << locale;
        // The picture draws those texts: another locale, another picture.
        QImage a(641, 505, QImage::Format_RGB32);
        scene.chart->PaintTo(a);
        scene.chart->SetNumberSeparators({QStringLiteral("'"), QStringLiteral(".")});
        QImage b(641, 505, QImage::Format_RGB32);
        scene.chart->PaintTo(b);
        EXPECT_NE(a, b) << locale;
    }
}

// Where the ticks and labels of a picture meet: every tick pixel is grey and
// no label pixel (black, outside the plot and its axis lines) touches one,
// not even at a corner.
struct TickClearCase {
    const char* name;
    double dpi;
    ChartRanges ranges;
    int width = 641;
    int height = 505;
    // The picture's ratio: its size and every length scaled by it.
    double ratio = 1;
};

void PrintTo(const TickClearCase& c, std::ostream* os) { *os << c.name; }

class TickClearanceTest : public ::testing::TestWithParam<TickClearCase> {};

TEST_P(TickClearanceTest, LabelsKeepAPixelClearOfTheTicks)
{
    const TickClearCase& c = GetParam();
    MapScene scene(c.width, c.height);
    scene.chart->SetLabelFont(ChartLabelFont(c.dpi));
    // Two rooms at the corners: the axes fit them.
    scene.series1->AddXY(c.ranges.x.min, c.ranges.y.min, "", clWhite);
    scene.series1->AddXY(c.ranges.x.max, c.ranges.y.max, "", clWhite);
    const int width = ScaledLength(c.width, c.ratio);
    const int height = ScaledLength(c.height, c.ratio);
    const ChartLayout layout = scene.chart->Layout(width, height, c.ratio);
    QImage image(width, height, QImage::Format_RGB32);
    scene.chart->PaintTo(image, ChartPaintMethod::Fast, c.ratio);
    const PlotRect& p = layout.plot;
    const ChartLengths& l = layout.lengths;
    const QRgb grey = 0x808080;
    auto at = [&](int x, int y) { return image.pixel(x, y) & 0xFFFFFF; };
    // Label ink lies outside the plot and its axis lines.
    auto isLabel = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return false;
        const bool byPlot = x >= p.left - l.AxisOutside() && y <= p.bottom + l.AxisOutside();
        return !byPlot && at(x, y) == 0;
    };
    auto expectTick = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                ASSERT_EQ(at(x, y), grey) << "tick pixel " << x << "," << y;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        ASSERT_FALSE(isLabel(x + dx, y + dy)) << "label at " << x + dx << "," << y + dy;
            }
    };
    ASSERT_FALSE(layout.y.labels.empty());
    ASSERT_FALSE(layout.x.labels.empty());
    // A tick is a thin line across its pixel, from half its width before it.
    const int before = (l.line - 1) / 2;
    const int leftTickEnd = p.left - l.AxisOutside() - 1;
    for (double v : layout.y.labels) {
        const int y = layout.y.mapping.ToPixel(v) - before;
        expectTick(leftTickEnd - l.majorTick + 1, y, leftTickEnd, y + l.line - 1);
    }
    const int bottomTickStart = p.bottom + l.AxisOutside() + 1;
    for (double v : layout.x.labels) {
        const int x = layout.x.mapping.ToPixel(v) - before;
        expectTick(x, bottomTickStart, x + l.line - 1, bottomTickStart + l.majorTick - 1);
    }
    // And the labels are there to be kept clear of.
    int labelPixels = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            labelPixels += isLabel(x, y);
    EXPECT_GT(labelPixels, 20 * static_cast<int>(layout.x.labels.size() + layout.y.labels.size()));
}

constexpr ChartRanges kStart{{-300, 300}, {-300, 300}};
constexpr ChartRanges kWide{{-1500000, 1500000}, {-2500000, 2500000}};
constexpr ChartRanges kDecimals{{-9.3, 9.3}, {0.125, 0.5}};

// 96 dots per inch, the font DPI of desktops at 104 %, 125 %, 150 % and 200 %, and smaller.
INSTANTIATE_TEST_SUITE_P(FontSizes, TickClearanceTest,
    ::testing::Values(TickClearCase{"start_96", 96, kStart}, TickClearCase{"start_100", 100, kStart},
        TickClearCase{"start_120", 120, kStart}, TickClearCase{"start_144", 144, kStart},
        TickClearCase{"start_192", 192, kStart, 1282, 1010}, TickClearCase{"start_72", 72, kStart},
        TickClearCase{"wide_96", 96, kWide}, TickClearCase{"wide_120", 120, kWide},
        TickClearCase{"decimals_96", 96, kDecimals}, TickClearCase{"decimals_144", 144, kDecimals},
        TickClearCase{"small_chart_96", 96, kStart, 200, 160},
        // The picture at the screens' ratios, its font and ticks scaled with it.
        TickClearCase{"start_at_1_04", 96, kStart, 641, 505, 1.04},
        TickClearCase{"start_at_1_25", 96, kStart, 641, 505, 1.25},
        TickClearCase{"start_at_1_5", 96, kStart, 641, 505, 1.5}, TickClearCase{"start_at_2", 96, kStart, 641, 505, 2},
        TickClearCase{"start_at_3", 96, kStart, 641, 505, 3}, TickClearCase{"wide_at_1_25", 96, kWide, 641, 505, 1.25},
        TickClearCase{"decimals_at_1_5", 96, kDecimals, 641, 505, 1.5},
        TickClearCase{"decimals_at_2", 96, kDecimals, 641, 505, 2},
        // A desktop's Xft.dpi of 100, which Qt takes as the ratio 100 / 96.
        TickClearCase{"start_at_xft_100", 96, kStart, 641, 505, 100.0 / 96},
        TickClearCase{"wide_at_xft_100", 96, kWide, 641, 505, 100.0 / 96}),
    [](const ::testing::TestParamInfo<TickClearCase>& info) { return std::string(info.param.name); });

}  // namespace
