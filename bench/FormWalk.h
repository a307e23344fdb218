#pragma once
// The walk of RandomWalk.h taken through the real move step: each move's
// choice is set on the main form's controls and "перейти" is clicked; the
// message box of the move is answered by its OK button as soon as its loop
// runs. Form1 must exist.

#include "RandomWalk.h"
#include "Unit1.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <string>

struct WalkChoice {
    int taken = 0;          // the tunnel, 0..7
    unsigned passages = 0;  // the ticked directions, bit k for direction k; holds the tunnel
    bool fountain = false;
    bool surface = false;
};

// Presses OK in every message box: a zero-interval timer fires on the first
// turn of the box's own loop, so each box costs one turn and no waiting. No
// other loop runs between moves, so the timer costs nothing meanwhile.
class BoxAnswerer {
public:
    explicit BoxAnswerer(bool keepTexts = false)
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this, keepTexts] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box)
                return;
            ++answered_;
            if (keepTexts)
                if (auto* label = box->findChild<QLabel*>("text"))
                    lastText_ = label->text().toStdString();
            box->findChild<QPushButton*>("ok")->click();
        });
        timer_.start();
    }

    long long Answered() const { return answered_; }
    const std::string& LastText() const { return lastText_; }

private:
    QTimer timer_;
    long long answered_ = 0;
    std::string lastText_;
};

class FormWalk {
public:
    // keepMap: keep RandomWalk's own drawing of the whole walk, to compare the
    // form's map with. Otherwise it is thrown away now and then, so that a long
    // walk holds only the form's map.
    explicit FormWalk(std::uint64_t seed = 1, bool keepMap = false) : walk_(seed), keepMap_(keepMap) { Renew(); }

    // The next move of the walk, as RandomWalk makes it; read back from what it added.
    WalkChoice Next()
    {
        if (!keepMap_ && rooms_->Count() > 30000)
            Renew();
        const auto room = static_cast<PointOrder::Id>(rooms_->Count());
        const auto arrow = static_cast<PointOrder::Id>(arrows_->Count());
        walk_.RandomMove(rooms_.get(), arrows_.get());
        WalkChoice choice;
        for (auto id = room; id + 1 < static_cast<PointOrder::Id>(rooms_->Count()); ++id) {
            choice.fountain = choice.fountain || rooms_->ColorById(id) == clBlue;
            choice.surface = choice.surface || rooms_->ColorById(id) == clBlack;
        }
        for (auto id = arrow; id < static_cast<PointOrder::Id>(arrows_->Count()); ++id) {
            const int k = Direction(arrows_->EndXValues.ById(id) - arrows_->XValues.ById(id),
                arrows_->EndYValues.ById(id) - arrows_->YValues.ById(id));
            choice.passages |= 1u << k;
            if (arrows_->ColorById(id) == clGreen)
                choice.taken = k;
        }
        return choice;
    }

    // Ticks and picks as the user would, then presses "перейти".
    static void Take(const WalkChoice& choice)
    {
        TCheckBox* const boxes[8] = {Form1->CheckBox1, Form1->CheckBox2, Form1->CheckBox3, Form1->CheckBox4,
            Form1->CheckBox5, Form1->CheckBox6, Form1->CheckBox7, Form1->CheckBox8};
        TRadioButton* const tunnels[8] = {Form1->RadioButton1, Form1->RadioButton2, Form1->RadioButton3,
            Form1->RadioButton4, Form1->RadioButton5, Form1->RadioButton6, Form1->RadioButton7, Form1->RadioButton8};
        for (int k = 0; k < 8; ++k)
            if (choice.passages & (1u << k))
                boxes[k]->Checked = true;
        tunnels[choice.taken]->Checked = true;
        if (choice.fountain)
            Form1->CheckBox9->Checked = true;
        if (choice.surface)
            Form1->CheckBox10->Checked = true;
        Form1->Button3->Click();
    }

    WalkChoice Step()
    {
        const WalkChoice choice = Next();
        Take(choice);
        return choice;
    }

    // RandomWalk's own drawing (the whole walk only with keepMap).
    const TPointSeries& Rooms() const { return *rooms_; }
    const TArrowSeries& Arrows() const { return *arrows_; }
    int X() const { return walk_.X(); }
    int Y() const { return walk_.Y(); }

private:
    static int Direction(double dx, double dy)
    {
        static constexpr int kArrowX[8] = {-20, 0, 20, -20, 20, -20, 0, 20};
        static constexpr int kArrowY[8] = {25, 25, 25, 0, 0, -25, -25, -25};
        for (int k = 0; k < 8; ++k)
            if (dx == kArrowX[k] && dy == kArrowY[k])
                return k;
        return 0;
    }

    void Renew()
    {
        rooms_ = std::make_unique<TPointSeries>(nullptr);
        arrows_ = std::make_unique<TArrowSeries>(nullptr);
    }

    RandomWalk walk_;
    bool keepMap_;
    std::unique_ptr<TPointSeries> rooms_;
    std::unique_ptr<TArrowSeries> arrows_;
};
