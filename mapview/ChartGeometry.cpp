#include "ChartGeometry.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The distance from |v| to the next double away from zero; the smallest
// subnormal at zero.
double DoubleStepAt(double v)
{
    // The spacing depends on the size and not the sign: at 1 it is about 2.2e-16, at 2^53 it is 2.
    // For an infinite v the result is not a number, which makes the comparison in KeepPixelsApart
    // fail and leaves such a range alone.
    const double m = std::fabs(v);
    return std::nextafter(m, std::numeric_limits<double>::infinity()) - m;
}

}  // namespace

AxisRange KeepPixelsApart(AxisRange range, int pixels)
{
    // At least one pixel is counted, so the narrowest width stays above zero. The step is measured
    // at the end farther from zero, where the doubles lie farthest apart.
    const double perPixel = kDoublesPerPixel * std::max(pixels, 1);
    auto narrowest = [perPixel](const AxisRange& r) {
        return perPixel * DoubleStepAt(std::max(std::fabs(r.min), std::fabs(r.max)));
    };
    // Written as a negated "less than" so that a range with a NaN in it is returned unchanged. A
    // range from 1 to 1 on 500 pixels has width 0, less than 1000 steps of 2.2e-16, and is widened
    // to about 2.2e-13.
    if (!(range.max - range.min < narrowest(range)))
        return range;
    // Widened, an end may pass a power of two where the doubles lie twice
    // as far apart: measure the step out there.
    const double magnitude = std::max(std::fabs(range.min), std::fabs(range.max));
    const double wide = perPixel * DoubleStepAt(magnitude + narrowest(range));
    // Halved before adding, so that two large ends of the same sign cannot overflow to infinity.
    const double middle = range.min / 2 + range.max / 2;
    AxisRange r{middle - wide / 2, middle + wide / 2};
    // The ends round to doubles; a double or two more each side makes up for it.
    while (r.max - r.min < narrowest(r)) {
        r.min = std::nextafter(r.min, -std::numeric_limits<double>::infinity());
        r.max = std::nextafter(r.max, std::numeric_limits<double>::infinity());
    }
    return r;
}

ChartLengths LengthsAtRatio(double ratio)
{
    ChartLengths l;
    return {ScaledLength(l.line, ratio), ScaledLength(l.axisLine, ratio), ScaledLength(l.majorTick, ratio),
        ScaledLength(l.minorTick, ratio), ScaledLength(l.labelGap, ratio)};
}

int ChartMarginX(int width) { return RoundPixel(width * 0.03); }
int ChartMarginY(int height) { return RoundPixel(height * 0.04); }

NumberSeparators SeparatorsOfLocale(const QString& name)
{
    const QString language = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    if (language.isEmpty() || language == QLatin1String("C") || language == QLatin1String("POSIX"))
        return {};
    const QLocale locale(language);
    // A name that Qt does not know comes back as the C locale: no convention either.
    if (locale.language() == QLocale::C)
        return {};
    return {locale.groupSeparator(), locale.decimalPoint()};
}

QString FormatAxisLabel(double value, const NumberSeparators& separators)
{
    // The one place that knows the number conventions of the labels.
    const QString& groupSeparator = separators.group;
    const QString& decimalSeparator = separators.decimal;

    if (!std::isfinite(value))
        return QString();
    const double thousandths = std::round(std::fabs(value) * 1000);
    const bool negative = value < 0 && thousandths != 0;
    QString digits;
    int fraction = 0;
    if (thousandths < 9.0e15) {
        const auto n = static_cast<long long>(thousandths);
        digits = QString::number(n / 1000);
        fraction = static_cast<int>(n % 1000);
    } else {
        digits = QString::number(std::round(std::fabs(value)), 'f', 0);
    }
    QString text;
    const int count = static_cast<int>(digits.size());
    for (int i = 0; i < count; ++i) {
        if (i > 0 && (count - i) % 3 == 0)
            text += groupSeparator;
        text += digits[i];
    }
    if (fraction != 0) {
        QString decimals = QString::number(fraction).rightJustified(3, '0');
        while (decimals.endsWith('0'))
            decimals.chop(1);
        text += decimalSeparator;
        text += decimals;
    }
    return negative ? QChar('-') + text : text;
}

namespace {

// In ascending order, which both step functions rely on when they take the first one that fits.
// Allowed refers to 2.5 by its index, 2.
constexpr double kMantissas[] = {1, 2, 2.5, 5};

double StepOf(int exponent, int mantissa) { return kMantissas[mantissa] * std::pow(10.0, exponent); }

bool Allowed(int exponent, int mantissa) { return exponent > -3 || (exponent == -3 && mantissa != 2); }

}  // namespace

double NiceStepAtLeast(double v)
{
    // Also catches zero, negative values and NaN, for which the logarithm below would be of no
    // use.
    if (!(v > 0.001))
        return 0.001;
    if (!std::isfinite(v))
        return v;
    // Starts at the power of ten at or below v and goes up: for 30 the steps 10, 20 and 25 are too
    // small and 50 is taken; for 7 none of 1 to 5 will do and the next power gives 10. The
    // tolerance keeps a v that rounding put a hair above a nice step from jumping to the next one.
    int exponent = static_cast<int>(std::floor(std::log10(v)));
    for (int guard = 0; guard < 4; ++guard, ++exponent)
        for (int m = 0; m < 4; ++m)
            if (Allowed(exponent, m) && StepOf(exponent, m) >= v * (1 - 1e-12))
                return StepOf(exponent, m);
    return StepOf(exponent, 0);
}

double NextNiceStep(double step)
{
    // The small addition keeps the logarithm of an exact power of ten from falling just below its
    // whole number. From 20 this gives 25, from 50 it gives 100, and from 0.002 it gives 0.005,
    // because 0.0025 is not allowed.
    const int exponent = static_cast<int>(std::floor(std::log10(step) + 1e-9));
    const double mantissa = step / std::pow(10.0, exponent);
    for (int m = 0; m < 4; ++m)
        if (kMantissas[m] > mantissa * (1 + 1e-9) && Allowed(exponent, m))
            return StepOf(exponent, m);
    return StepOf(exponent + 1, 0);
}

std::vector<double> LabelValues(AxisRange range, double step)
{
    std::vector<double> values;
    if (!(step > 0) || !std::isfinite(range.min) || !std::isfinite(range.max))
        return values;
    // A small tolerance so that a range edge that is a multiple of the step
    // gets its label despite rounding.
    const double first = std::ceil(range.min / step - 1e-9);
    const double last = std::floor(range.max / step + 1e-9);
    // Counted with an integer: far out, where k / step passes 2^53, adding
    // one to a double no longer changes it.
    constexpr double kMostLabels = 100000;
    if (!(last - first <= kMostLabels))
        return values;
    const auto count = static_cast<std::int64_t>(last - first) + 1;
    for (std::int64_t i = 0; i < count; ++i) {
        const double k = first + static_cast<double>(i);
        values.push_back(k == 0 ? 0.0 : k * step);
    }
    return values;
}

double ChooseLabelStep(AxisRange range, int pixels, const std::function<int(double step)>& needed)
{
    // With length 100 on 400 pixels the first try is 2, which is 8 pixels. If 26 are needed, 2.5
    // and 5 give 10 and 20 pixels and are passed over, and 10 gives 40 and is taken. A range
    // without length, or an axis without pixels, gets a step without asking needed.
    const double length = range.max - range.min;
    if (pixels <= 0 || !(length > 0))
        return NiceStepAtLeast(length > 0 ? length : 1);
    // No label is narrower than 8 pixels apart, so start there.
    double step = NiceStepAtLeast(length * 8 / pixels);
    for (int guard = 0; guard < 64; ++guard) {
        if (step * pixels / length >= needed(step))
            return step;
        step = NextNiceStep(step);
    }
    return step;
}

std::vector<double> MinorTickValues(const std::vector<double>& labels, double step)
{
    // Written as i + 1 < size so that an empty list does not wrap the unsigned count. Labels 0 and
    // 10 with step 10 give 2.5, 5 and 7.5.
    std::vector<double> ticks;
    for (std::size_t i = 0; i + 1 < labels.size(); ++i)
        for (int k = 1; k <= kMinorTicksBetween; ++k)
            ticks.push_back(labels[i] + step * k / (kMinorTicksBetween + 1));
    return ticks;
}

namespace {

// Where a text inks, from its origin on the baseline.
QRect InkOf(const LabelMetrics& metrics, const QString& text)
{
    if (metrics.ink)
        return metrics.ink(text);
    return {0, -metrics.ascent, metrics.width(text), metrics.height};
}

// The columns a left label takes: its advance, and its ink where that reaches further.
int LeftLabelWidth(const LabelMetrics& metrics, const QString& text)
{
    const QRect ink = InkOf(metrics, text);
    return std::max(metrics.width(text), ink.right() + 1) - std::min(0, ink.left());
}

// How far the bottom labels' baseline lies below their top: the ascent, or
// more where a character inks above it, so that the ink keeps clear of the ticks.
int BottomBaseline(const LabelMetrics& metrics, const QRect& ink) { return std::max(metrics.ascent, -ink.top()); }

}  // namespace

ChartLayout ComputeLayout(
    int width, int height, const ChartRanges& ranges, const LabelMetrics& metrics, const ChartLengths& lengths)
{
    ChartLayout layout;
    layout.width = width;
    layout.height = height;
    layout.lengths = lengths;
    const int marginX = ChartMarginX(width);
    const int marginY = ChartMarginY(height);
    const int outside = lengths.AxisOutside() + lengths.majorTick + lengths.labelGap;  // axis line, tick, gap
    const NumberSeparators& separators = metrics.separators;
    auto text = [&](double v) { return FormatAxisLabel(v, separators); };

    // Every character a label may hold, for the room below the bottom axis.
    const QRect anyLabel = InkOf(metrics, QStringLiteral("-0123456789") + separators.group + separators.decimal);
    const int baseline = BottomBaseline(metrics, anyLabel);
    const int below = std::max(metrics.height, baseline + anyLabel.bottom() + 1);

    PlotRect& plot = layout.plot;
    plot.frame = lengths.line;
    plot.top = marginY;
    plot.right = width - 1 - marginX;
    plot.bottom = height - 1 - marginY - outside - below;
    plot.bottom = std::max(plot.bottom, plot.top + 2);

    // Left axis: labels at least two text heights apart.
    layout.y.mapping = {ranges.y, plot.bottom, plot.bottom - plot.top, -1};
    layout.y.step = ChooseLabelStep(ranges.y, plot.bottom - plot.top, [&](double) { return 2 * metrics.height; });
    layout.y.labels = LabelValues(ranges.y, layout.y.step);
    layout.y.minorTicks = MinorTickValues(layout.y.labels, layout.y.step);
    int widest = 0;
    for (double v : layout.y.labels) {
        layout.y.texts.push_back(text(v));
        widest = std::max(widest, LeftLabelWidth(metrics, layout.y.texts.back()));
    }
    layout.yLabelWidth = widest;
    plot.left = marginX + widest + outside;
    plot.left = std::min(plot.left, plot.right - 2);

    // Bottom axis: labels a text height apart from each other.
    layout.x.mapping = {ranges.x, plot.left, plot.right - plot.left, 1};
    // The labels measured for the step tried last are the ones drawn when that step is chosen.
    double measuredStep = 0;
    std::vector<double> measured;
    std::vector<QString> measuredTexts;
    layout.x.step = ChooseLabelStep(ranges.x, plot.right - plot.left, [&](double step) {
        measuredStep = step;
        measured = LabelValues(ranges.x, step);
        measuredTexts.clear();
        measuredTexts.reserve(measured.size());
        int w = 0;
        for (double v : measured) {
            measuredTexts.push_back(text(v));
            w = std::max(w, metrics.width(measuredTexts.back()));
        }
        return w + metrics.height;
    });
    if (measuredStep == layout.x.step) {
        layout.x.labels = std::move(measured);
        layout.x.texts = std::move(measuredTexts);
    } else {
        layout.x.labels = LabelValues(ranges.x, layout.x.step);
        for (double v : layout.x.labels)
            layout.x.texts.push_back(text(v));
    }
    layout.x.minorTicks = MinorTickValues(layout.x.labels, layout.x.step);

    // Where the labels go: the left ones right-aligned a gap before the ticks
    // and centred on theirs, the bottom ones centred under theirs, a gap below.
    const int leftTickStart = plot.left - lengths.AxisOutside() - lengths.majorTick;
    const int labelRight = leftTickStart - 1 - lengths.labelGap;  // last column a left label may ink
    for (std::size_t i = 0; i < layout.y.labels.size(); ++i) {
        const QString& t = layout.y.texts[i];
        const QRect ink = InkOf(metrics, t);
        int x = labelRight + 1 - metrics.width(t);
        if (x + ink.right() > labelRight)
            x = labelRight - ink.right();
        const int top = layout.y.mapping.ToPixel(layout.y.labels[i]) - metrics.height / 2;
        layout.y.origins.emplace_back(x, top + metrics.ascent);
    }
    // The first row a bottom label may ink.
    const int labelTop = plot.bottom + lengths.AxisOutside() + lengths.majorTick + lengths.labelGap + 1;
    for (std::size_t i = 0; i < layout.x.labels.size(); ++i) {
        const QString& t = layout.x.texts[i];
        layout.x.origins.emplace_back(
            layout.x.mapping.ToPixel(layout.x.labels[i]) - metrics.width(t) / 2, labelTop + baseline);
    }
    return layout;
}

ArrowHead ArrowBarbs(int dx, int dy, int headLength, int headWidth)
{
    const double length = std::sqrt(double(dx) * dx + double(dy) * dy);
    // A shaft shorter than the head gets a head of its own length, so the barbs do not start
    // behind the arrow. A shaft of (20, 0) with the default head gives the barb ends (10, 5) and
    // (10, -5).
    const double back = std::min<double>(RoundPixel(length), headLength);
    const double ux = dx / length;
    const double uy = dy / length;
    const double side = headWidth / 2.0;
    const double bx = dx - back * ux;
    const double by = dy - back * uy;
    return {
        RoundPixel(bx - side * uy), RoundPixel(by + side * ux), RoundPixel(bx + side * uy), RoundPixel(by - side * ux)};
}

ArrowHead ArrowBarbsFromTip(double dx, double dy, int headLength, int headWidth)
{
    // hypot does not overflow in between for far-off ends. The barbs are counted from the tip, so
    // they stay small numbers however long the shaft is: (20, 0) gives (-10, 5) and (-10, -5).
    const double length = std::hypot(dx, dy);
    const double back = std::min<double>(RoundHalfAway(length), headLength);
    const double ux = dx / length;
    const double uy = dy / length;
    const double side = headWidth / 2.0;
    auto whole = [](double v) { return static_cast<int>(RoundHalfAway(v)); };
    return {whole(-back * ux - side * uy), whole(-back * uy + side * ux), whole(-back * ux + side * uy),
        whole(-back * uy - side * ux)};
}
