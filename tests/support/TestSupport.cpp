#include "TestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || box->objectName() != "messageBox" || box->property("answered").toBool())
            return;
        box->setProperty("answered", true);
        ShownBox seen;
        seen.caption = box->windowTitle().toStdString();
        if (auto* label = box->findChild<QLabel*>("text"))
            seen.text = label->text().toStdString();
        seen.errorIcon = box->findChild<QLabel*>("icon") != nullptr;
        shown.push_back(seen);
        if (whileOpen)
            whileOpen(seen);
        switch (how) {
        case CloseBy::Ok:
            box->findChild<QPushButton*>("ok")->click();
            break;
        case CloseBy::Enter:
            QTest::keyClick(box, Qt::Key_Return);
            break;
        case CloseBy::Escape:
            QTest::keyClick(box, Qt::Key_Escape);
            break;
        case CloseBy::CloseBox:
            box->close();
            break;
        }
    });
    poll.start();
    action();
    poll.stop();
    return shown;
}

void MainFormTest::SetUp()
{
    CurrentX = 0;
    CurrentY = 0;
    Application->CreateForm(&Form1);
}

void MainFormTest::TearDown()
{
    delete Form1;
    Form1 = nullptr;
}

}  // namespace testing_support
