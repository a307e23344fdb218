#pragma once
// Compact storage for the numbers and colours of a series, by point id.
// A map walked by hand holds only whole numbers and a handful of colours, so
// numbers are kept as 32-bit integers until the first one that is not, and
// colours as one-byte indexes into a small palette until it overflows.

#include "forms/Graphics.h"

#include <cmath>
#include <cstdint>
#include <vector>

class NumberStore {
public:
    double operator[](std::uint32_t id) const
    {
        return whole_ ? static_cast<double>(ints_[id]) : doubles_[id];
    }
    std::uint32_t Count() const
    {
        return static_cast<std::uint32_t>(whole_ ? ints_.size() : doubles_.size());
    }
    void Append(double value)
    {
        if (whole_) {
            if (FitsInt(value)) {
                ints_.push_back(static_cast<std::int32_t>(value));
                return;
            }
            Widen();
        }
        doubles_.push_back(value);
    }

private:
    static bool FitsInt(double v)
    {
        // -0.0 is kept as a double so that reading it back gives -0.0.
        return v >= -2147483648.0 && v <= 2147483647.0 && std::trunc(v) == v && !(v == 0 && std::signbit(v));
    }
    void Widen()
    {
        doubles_.assign(ints_.begin(), ints_.end());
        ints_ = {};
        whole_ = false;
    }

    bool whole_ = true;
    std::vector<std::int32_t> ints_;
    std::vector<double> doubles_;
};

class ColorStore {
public:
    TColor operator[](std::uint32_t id) const { return small_ ? palette_[indexes_[id]] : colors_[id]; }
    void Append(TColor color)
    {
        if (small_) {
            for (std::size_t i = 0; i < palette_.size(); ++i)
                if (palette_[i] == color) {
                    indexes_.push_back(static_cast<std::uint8_t>(i));
                    return;
                }
            if (palette_.size() < 256) {
                palette_.push_back(color);
                indexes_.push_back(static_cast<std::uint8_t>(palette_.size() - 1));
                return;
            }
            colors_.reserve(indexes_.size() + 1);
            for (std::uint8_t i : indexes_)
                colors_.push_back(palette_[i]);
            indexes_ = {};
            small_ = false;
        }
        colors_.push_back(color);
    }

private:
    bool small_ = true;
    std::vector<TColor> palette_;
    std::vector<std::uint8_t> indexes_;
    std::vector<TColor> colors_;
};
