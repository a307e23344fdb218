// The controls' captions come out the same on a 16-bit picture as on a 32-bit
// one: the picture that a 16-bit X display gives each window to paint in.

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

struct CaptionCase {
    const char* name;
    std::function<QWidget*(const QString&)> make;
    const char* text;
    QSize size;
};

// The controls' font: Tahoma 8 pt at 96 dpi, without antialiasing, as the forms set it.
QFont ControlFont()
{
    QFont font("Tahoma");
    font.setPixelSize(11);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QImage Render(QWidget& widget, QImage::Format format)
{
    QImage image(widget.size(), format);
    image.fill(Qt::white);
    widget.render(&image);
    return image.convertToFormat(QImage::Format_RGB32);
}

// The captions' ink is black, which a 16-bit pixel holds exactly; the style's
// antialiased frames blend a little differently at 16 bits, and are no text.
bool IsInk(QRgb pixel) { return (pixel & 0xf8f8f8) == 0; }

int InkThatDiffers(const QImage& a, const QImage& b)
{
    int differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differ += IsInk(a.pixel(x, y)) != IsInk(b.pixel(x, y));
    return differ;
}

class WholeCaption : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(WholeCaption, SixteenBitPictureShowsWhatTheTrueColourOneShows)
{
    const CaptionCase& c = GetParam();
    // Wider than the control, with the control far right, as the panel's are in
    // the window: a glyph row that goes astray lands far from the caption.
    QWidget window;
    window.resize(1026, c.size.height() + 20);
    window.setFont(ControlFont());
    std::unique_ptr<QWidget> owned(c.make(QString::fromUtf8(c.text)));
    QWidget* control = owned.release();
    control->setParent(&window);
    control->setGeometry(QRect(QPoint(880, 10), c.size));
    window.ensurePolished();

    const QImage trueColour = Render(window, QImage::Format_RGB32);
    const QImage sixteenBits = Render(window, QImage::Format_RGB16);
    EXPECT_EQ(InkThatDiffers(trueColour, sixteenBits), 0);
    // The caption was drawn at all: ink inside the control.
    int ink = 0;
    for (int y = 10; y < 10 + c.size.height(); ++y)
        for (int x = 880; x < 880 + c.size.width(); ++x)
            ink += IsInk(trueColour.pixel(x, y));
    EXPECT_GT(ink, 20);
}

const CaptionCase captionCases[] = {
    {"CheckBox", [](const QString& t) { return new QCheckBox(t); }, "северо-восточный", QSize(113, 17)},
    {"RadioButton", [](const QString& t) { return new QRadioButton(t); }, "тунель", QSize(105, 17)},
    {"Button", [](const QString& t) { return new QPushButton(t); }, "сохранить карту", QSize(129, 25)},
    {"Label", [](const QString& t) { return new QLabel(t); }, "Вы переместилися по Северому тунелю.", QSize(110, 17)},
};

INSTANTIATE_TEST_SUITE_P(Controls, WholeCaption, ::testing::ValuesIn(captionCases),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
