#pragma once
// The map as assistive tools see it: a chart named "карта лабиринта" whose
// description and text are the reading of ChartReading.h, so that a screen
// reader's where-am-I, its flat review and a braille line read where the
// current room is. Nothing of this shows on screen.

#include "forms/System.h"

#include <QString>
#include <vector>

class QAccessibleInterface;
class QWidget;
class TChart;

// The name a screen reader gives the map.
extern const char* const kChartAccessibleName;

// The reading as one description (sentences one after another) and as a
// text of one line each.
QString ReadingDescription(const std::vector<String>& lines);
QString ReadingText(const std::vector<String>& lines);

QAccessibleInterface* NewChartAccessible(QWidget* widget, TChart* chart);

// Tells assistive tools that the reading changed from before to after.
void AnnounceReadingChange(QWidget* widget, const std::vector<String>& before, const std::vector<String>& after);
