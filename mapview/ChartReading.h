#pragma once
// What a screen reader reads of the map, which it cannot see: the current
// room's place and kind, what is drawn in the eight places around it, the
// passages drawn from it, and the part of the map in view. Russian, one
// sentence a line, in the order a person asks for them.
//
// The rooms are the squares of the point series (not the arrows, not a
// series whose pointer is hidden); the current room is the square added
// last to the first of them. The chart is not told the maze's grid: the
// step from a room to its neighbour is the smallest distance between two
// rooms' places along each axis, which in a walk is one move. A place shows
// the square drawn last there, as the picture does.

#include "forms/System.h"

#include <vector>

class TChart;

std::vector<String> ReadChart(const TChart& chart);
