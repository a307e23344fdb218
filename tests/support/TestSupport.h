#pragma once
// Helpers shared by the test programs.

#include <QImage>
#include <QString>

namespace testing_support {

// A fresh empty folder under the system's temporary folder, removed at exit.
QString MakeTempDir();

}  // namespace testing_support
