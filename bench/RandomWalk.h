#pragma once
// A deterministic walk through a maze, made the way the move step makes it:
// the room left gets its final marker (white, or blue for a fountain and/or
// black for an exit to the surface), one arrow per passage (green for the
// tunnel taken, red for the others, in the order of the eight directions),
// then the new current room's yellow marker one grid step away.
// For benchmarks and tests that need big maps.

#include "SplitMix64.h"
#include "mapview/Series.h"

#include <cstdint>

class RandomWalk {
public:
    explicit RandomWalk(std::uint64_t seed = 1) : random_(seed) {}

    int X() const { return x_; }
    int Y() const { return y_; }

    // One move. taken is the tunnel (0..7); passages a bit mask of the
    // passages ticked (the taken one is added).
    void Move(TChartSeries* rooms, TArrowSeries* arrows, int taken, unsigned passages, bool fountain = false,
        bool surface = false)
    {
        static constexpr int kArrowX[8] = {-20, 0, 20, -20, 20, -20, 0, 20};
        static constexpr int kArrowY[8] = {25, 25, 25, 0, 0, -25, -25, -25};
        static constexpr int kStepX[8] = {-42, 0, 42, -42, 42, -42, 0, 42};
        static constexpr int kStepY[8] = {53, 53, 53, 0, 0, -53, -53, -53};
        passages |= 1u << taken;
        if (fountain)
            rooms->AddXY(x_, y_, "", clBlue);
        if (surface)
            rooms->AddXY(x_, y_, "", clBlack);
        if (!fountain && !surface)
            rooms->AddXY(x_, y_, "", clWhite);
        for (int k = 0; k < 8; ++k)
            if (passages & (1u << k))
                arrows->AddArrow(x_, y_, x_ + kArrowX[k], y_ + kArrowY[k], "", k == taken ? clGreen : clRed);
        x_ += kStepX[taken];
        y_ += kStepY[taken];
        rooms->AddXY(x_, y_, "", clYellow);
    }

    // One random move: any tunnel, each other passage with a chance of 2 in
    // 5, now and then a fountain or an exit to the surface.
    void RandomMove(TChartSeries* rooms, TArrowSeries* arrows)
    {
        const std::uint64_t r = Next();
        const int taken = static_cast<int>(r % 8);
        unsigned passages = 0;
        for (int k = 0; k < 8; ++k)
            if ((r >> (8 + 4 * k) & 15) < 6)
                passages |= 1u << k;
        const unsigned features = static_cast<unsigned>(r >> 44) % 20;
        Move(rooms, arrows, taken, passages, features == 0 || features == 2, features == 1 || features == 2);
    }

    void RandomMoves(TChartSeries* rooms, TArrowSeries* arrows, int moves)
    {
        for (int i = 0; i < moves; ++i)
            RandomMove(rooms, arrows);
    }

    // Moves straight west: every new room goes in front of all the others.
    void WestMoves(TChartSeries* rooms, TArrowSeries* arrows, int moves) { StraightMoves(rooms, arrows, moves, 3); }

    // Moves straight south: every new room lands in the one column of the
    // start, below all the rooms before it.
    void SouthMoves(TChartSeries* rooms, TArrowSeries* arrows, int moves) { StraightMoves(rooms, arrows, moves, 6); }

    // Moves in one direction (0 to 7) only, with no other passage.
    void StraightMoves(TChartSeries* rooms, TArrowSeries* arrows, int moves, int direction)
    {
        for (int i = 0; i < moves; ++i)
            Move(rooms, arrows, direction, 1u << direction);
    }

private:
    std::uint64_t Next() { return random_.Next(); }

    SplitMix64 random_;
    int x_ = 0;
    int y_ = 0;
};
