#include "TestSupport.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace testing_support {

QString MakeTempDir()
{
    static std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    dirs.push_back(std::make_unique<QTemporaryDir>());
    return dirs.back()->path();
}

}  // namespace testing_support
