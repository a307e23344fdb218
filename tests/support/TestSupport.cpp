#include "TestSupport.h"

#include <QTemporaryDir>

#include <memory>

namespace testing_support {

QString MakeTempDir()
{
    static std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    dirs.push_back(std::make_unique<QTemporaryDir>());
    return dirs.back()->path();
}

std::vector<ShownBox> AnswerBoxes(
    const std::function<void()>& action, const std::function<void(const ShownBox&)>& whileOpen, CloseBy how)
{
    std::vector<ShownBox> shown;
    BoxAnswerer answerer(how, [&](const ShownBox& box) {
        shown.push_back(box);
        if (whileOpen)
            whileOpen(box);
    });
    action();
    return shown;
}

}  // namespace testing_support
