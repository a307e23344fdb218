#pragma once
// Pictures compared pixel for pixel, and what a failing comparison leaves
// behind to look at.

#include <QImage>
#include <QRect>
#include <QString>
#include <gtest/gtest.h>
#include <string>

namespace testing_support {

// The folder beside the test program where failing tests leave pictures.
QString ArtefactsFolder();

// Writes actual, expected and their difference (differing pixels magenta,
// the others faded grey) into the artefacts folder, named after the running
// test and what, and returns the three file names.
std::string WritePictures(const QImage& actual, const QImage& expected, const std::string& what = {});

// Succeeds when both pictures have the same size and the same pixels;
// otherwise says how many pixels differ and where the pictures were written.
::testing::AssertionResult SamePicture(const QImage& actual, const QImage& expected, const std::string& what = {});

// The smallest rectangle around the pixels in which two pictures of one size
// differ; empty when none.
QRect Differing(const QImage& a, const QImage& b);

}  // namespace testing_support
