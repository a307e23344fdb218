/*
 * Presents the chart to assistive tools as a read-only text of several lines, built from the
 * chart's reading lines. The text is joined anew from ReadingLines() at each request, so answers
 * follow the chart's present state. Offsets count QString positions in the newline-joined text.
 * characterRect and offsetAtPoint turn offsets into screen places and back, so both must keep to
 * one layout: the widget's font, rows metrics.height() apart, starting at Origin(). Changes are
 * pushed separately, by AnnounceReadingChange.
 */
#include "ChartAccessible.h"

#include "TChart.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QWidget>
#include <algorithm>

const char* const kChartAccessibleName = "карта лабиринта";

QString ReadingDescription(const std::vector<String>& lines)
{
    QStringList parts;
    for (const String& line : lines)
        parts << QString::fromStdString(line);
    return parts.join(QLatin1Char(' '));
}

// The newline between lines is what the offset arithmetic below counts; another separator would
// break both directions. No lines give an empty text.
QString ReadingText(const std::vector<String>& lines)
{
    QStringList parts;
    for (const String& line : lines)
        parts << QString::fromStdString(line);
    return parts.join(QLatin1Char('\n'));
}

namespace {

// The text has no place on screen of its own. Flat review places words by
// their characters' rectangles, so the lines are laid out as they would be
// written in the widget's font from the plot's top-left corner, one under
// the other: that is where a reviewer finds them, and in that order.
class ChartAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    ChartAccessible(QWidget* widget, TChart* chart) : QAccessibleWidget(widget, QAccessible::Chart), chart_(chart)
    {
        chart_->ReaderAttached();
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast matters: the text interface is a second base at its own address, and a plain
        // this turned into void* would point at the wrong part.
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return widget()->accessibleName().isEmpty() ? QString::fromUtf8(kChartAccessibleName)
                                                        : widget()->accessibleName();
        case QAccessible::Description:
            return ReadingDescription(chart_->ReadingLines());
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        return s;
    }

    // The text: selection and cursor are none, and nothing can be changed.
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = Text();
        // Start is clamped first and end against it, so a reversed range is empty: in ten
        // characters, (4, 2) becomes (4, 4) and (-3, 50) the whole text.
        startOffset = std::clamp(startOffset, 0, static_cast<int>(all.size()));
        endOffset = std::clamp(endOffset, startOffset, static_cast<int>(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(Text().size()); }
    QRect characterRect(int offset) const override
    {
        const QString all = Text();
        // An offset equal to the size is valid: it is the place after the last character, measured
        // below as a space.
        if (offset < 0 || offset > all.size())
            return QRect();
        const QFontMetrics metrics(widget()->font());
        // Offset 0 is handled apart because a search from -1 would start at the text's end. In
        // "ab\ncd", offset 4 finds the newline at 2, so its line starts at 3 and "c" stands before
        // it.
        const int lineStart = offset == 0 ? 0 : static_cast<int>(all.lastIndexOf(QLatin1Char('\n'), offset - 1)) + 1;
        const int line = static_cast<int>(all.left(lineStart).count(QLatin1Char('\n')));
        const QString before = all.mid(lineStart, offset - lineStart);
        const QChar c = offset < all.size() ? all[offset] : QLatin1Char(' ');
        const int width = c == QLatin1Char('\n') ? 1 : std::max(metrics.horizontalAdvance(c), 1);
        const QPoint origin = Origin();
        const QRect local(origin.x() + metrics.horizontalAdvance(before), origin.y() + line * metrics.height(), width,
            metrics.height());
        return QRect(widget()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QString all = Text();
        const QFontMetrics metrics(widget()->font());
        const QPoint at = widget()->mapFromGlobal(point) - Origin();
        if (at.y() < 0 || at.x() < 0)
            return -1;
        const QStringList lines = all.split(QLatin1Char('\n'));
        const int line = at.y() / std::max(metrics.height(), 1);
        if (line >= lines.size())
            return -1;
        // The added 1 is the newline that split() removed.
        int offset = 0;
        for (int i = 0; i < line; ++i)
            offset += static_cast<int>(lines[i].size()) + 1;
        // Finds the first character whose right edge lies beyond the point: with advances 6 and 7,
        // x = 6 hits the second. Past the line's end the answer is -1.
        for (int i = 0; i < lines[line].size(); ++i)
            if (metrics.horizontalAdvance(lines[line].left(i + 1)) > at.x())
                return offset + i;
        return -1;
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return QString();
    }

private:
    QString Text() const { return ReadingText(chart_->ReadingLines()); }
    QPoint Origin() const
    {
        // The layout is in the picture's device pixels; the text's places are the widget's.
        const PlotRect plot = chart_->Layout().plot;
        const double ratio = widget()->devicePixelRatioF();
        // At ratio 1.5 a plot.left of 90 becomes 60, then 62 with the inset.
        return QPoint(static_cast<int>(plot.left / ratio) + 2, static_cast<int>(plot.top / ratio) + 2);
    }

    // Not owned and used without a check, so it must outlive this object.
    TChart* chart_;
};

}  // namespace

QAccessibleInterface* NewChartAccessible(QWidget* widget, TChart* chart) { return new ChartAccessible(widget, chart); }

void AnnounceReadingChange(QWidget* widget, const std::vector<String>& before, const std::vector<String>& after)
{
    QAccessibleEvent description(widget, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&description);
    // Reports the whole text as replaced from offset 0, without working out which part differs.
    QAccessibleTextUpdateEvent text(widget, 0, ReadingText(before), ReadingText(after));
    QAccessible::updateAccessibility(&text);
}
