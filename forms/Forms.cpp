#include "Forms.h"

#include "Dialogs.h"
#include "Dispatch.h"
#include "OuterFrame.h"
#include "QtColor.h"
#include "StartupShow.h"
#include "Streaming.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <algorithm>
#include <new>
#include <optional>

TApplication* Application = nullptr;

// The top-level window of a form: a scroll area over the client area that
// holds the controls at their stored places.
class FormWindow : public QWidget {
public:
    explicit FormWindow(TForm* form) : form_(form)
    {
        scroll_ = new QScrollArea(this);
        scroll_->setFrameShape(QFrame::NoFrame);
        // The scroll area is no stop of the Tab cycle.
        scroll_->setFocusPolicy(Qt::NoFocus);
        scroll_->setWidgetResizable(false);
        scroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        client_ = new QWidget;
        client_->setObjectName("client");
        scroll_->setWidget(client_);
        scroll_->viewport()->setAutoFillBackground(false);
        client_->setAutoFillBackground(false);
        setAutoFillBackground(true);
    }

    QWidget* Client() const { return client_; }
    QScrollArea* Scroll() const { return scroll_; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        scroll_->setGeometry(rect());
        QWidget::resizeEvent(event);
        form_->WindowGeometryChanged();
    }
    void moveEvent(QMoveEvent* event) override
    {
        QWidget::moveEvent(event);
        form_->WindowGeometryChanged();
    }
    void closeEvent(QCloseEvent* event) override
    {
        event->accept();
        form_->WindowClosed();
    }
    // Qt asks for this when the focused control is hidden or disabled; the
    // keys that move the focus go to SelectNextByKey instead.
    bool focusNextPrevChild(bool next) override
    {
        form_->SelectNext(next);
        return true;
    }

private:
    TForm* form_;
    QScrollArea* scroll_;
    QWidget* client_;
};

namespace {

// A plain top-level widget reads as a filler; a form's window is a frame,
// as assistive tools look for a program's windows. Its name is its caption.
QAccessibleInterface* AccessibleFormWindow(const QString&, QObject* object)
{
    if (auto* window = dynamic_cast<FormWindow*>(object))
        return new QAccessibleWidget(window, QAccessible::Window);
    return nullptr;
}

}  // namespace

TForm::TForm(TComponent* owner) : TWinControl(owner)
{
    static const bool accessibleWindow = (QAccessible::installFactory(AccessibleFormWindow), true);
    (void)accessibleWindow;
    window_ = new FormWindow(this);
    client_ = window_->Client();
    AttachWidget(window_);
    ApplyFont();
    QPalette palette = window_->palette();
    palette.setColor(QPalette::Window, ToQColor(Color));
    window_->setPalette(palette);
    SetBounds(0, 0, 320, 240);
}

TForm::~TForm()
{
    if (Application)
        Application->FormDestroyed(this);
    // The controls go first, while the window that holds their widgets still exists.
    DestroyComponents();
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    TWinControl::SetBounds(left, top, width, height);
    placePending_ = true;
    ApplyWindowGeometry();
}

void TForm::ApplyWindowGeometry()
{
    if (!window_ || !placePending_)
        return;
    // The stored size is the outer size. Once a window manager has framed the
    // window, the client gets the outer size less the frame; before that (or with
    // no window manager at all) the client gets the whole size.
    const QRect frame = window_->frameGeometry();
    const QRect inner = window_->geometry();
    const int extraW = frame.width() - inner.width();
    const int extraH = frame.height() - inner.height();
    // Offscreen there is no window manager, so no frame will ever come; on
    // Wayland a frame that the compositor draws is never told to the window.
    const QString platform = QGuiApplication::platformName();
    const bool framed = window_->isVisible()
        && (extraW > 0 || extraH > 0 || platform == QLatin1String("offscreen")
            || platform.startsWith(QLatin1String("wayland")));
    placePending_ = !framed;
    // A window larger than the screen, or partly off it, comes in whole: the
    // scroll bars show what no longer fits.
    WindowPlace outer{GetLeft(), GetTop(), GetWidth(), GetHeight()};
    const QScreen* screen =
        QGuiApplication::screenAt(QPoint(outer.left + outer.width / 2, outer.top + outer.height / 2));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        outer = FitIntoArea(outer, {area.x(), area.y(), area.width(), area.height()});
    }
    // Where the system counts the outer rectangle itself, it is placed there.
    // Once shown it is placed again, should the window manager have moved it.
    if (PlaceOuterFrame(window_, QRect(outer.left, outer.top, outer.width, outer.height), requestedClient_)) {
        placePending_ = !window_->isVisible();
        return;
    }
    const QSize client(outer.width - extraW, outer.height - extraH);
    const QPoint place(outer.left, outer.top);
    requestedClient_ = client;
    if (window_->size() != client)
        window_->resize(client);
    if (window_->pos() != place)
        window_->move(place);
}

WindowPlace FitIntoArea(WindowPlace outer, WindowPlace area)
{
    const bool inside = outer.left >= area.left && outer.top >= area.top
        && outer.left + outer.width <= area.left + area.width && outer.top + outer.height <= area.top + area.height;
    if (inside || area.width <= 0 || area.height <= 0)
        return outer;
    outer.width = std::min(outer.width, area.width);
    outer.height = std::min(outer.height, area.height);
    outer.left = std::clamp(outer.left, area.left, area.left + area.width - outer.width);
    outer.top = std::clamp(outer.top, area.top, area.top + area.height - outer.height);
    return outer;
}

void TForm::WindowGeometryChanged()
{
    // A size that the shown window was not asked for is the window manager's
    // choice (a tiling one gives each window its tile at once); asking again
    // would only leave Qt painting the size asked for inside a larger window.
    const bool managerChose = window_->isVisible() && window_->size() != requestedClient_;
    if (placePending_ && !managerChose) {
        ApplyWindowGeometry();
        return;
    }
    placePending_ = false;
    // The user moved or resized the window: the form follows.
    const QRect frame = OuterFrame(window_).value_or(window_->frameGeometry());
    TWinControl::SetBounds(frame.x(), frame.y(), frame.width(), frame.height());
}

void TForm::ApplyFont()
{
    QFont font(QString::fromStdString(Font.Name));
    font.setPixelSize(std::abs(Font.Height));
    font.setBold(Font.Style & fsBold);
    font.setItalic(Font.Style & fsItalic);
    font.setUnderline(Font.Style & fsUnderline);
    font.setStrikeOut(Font.Style & fsStrikeOut);
    font.setStyleStrategy(QFont::NoAntialias);
    window_->setFont(font);
    QPalette palette = window_->palette();
    palette.setColor(QPalette::WindowText, ToQColor(Font.Color));
    palette.setColor(QPalette::ButtonText, ToQColor(Font.Color));
    palette.setColor(QPalette::Window, ToQColor(Color));
    palette.setColor(QPalette::Button, ToQColor(clBtnFace));
    window_->setPalette(palette);
}

void TForm::LoadLayout(const TFormClass& formClass)
{
    LoadFormLayout(*this, formClass);
    ApplyFont();
    window_->setWindowTitle(QString::fromStdString(GetCaption()));
    if (Scaled) {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen)
            ScaleForScreen(static_cast<int>(std::lround(screen->logicalDotsPerInch())));
    }
    FitCaptions();
}

namespace {

// The width that the style leaves a button's caption: beside the indicator of
// a check box or radio button, inside the frame of a push button.
int CaptionRoom(QAbstractButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<QCheckBox*>(button))
        element = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<QRadioButton*>(button))
        element = QStyle::SE_RadioButtonContents;
    return button->style()->subElementRect(element, &option, button).width();
}

// The faces to try for a caption that does not fit: the face in use, then
// its condensed cut where the system has one. (A stretch that Qt makes up
// by scaling the glyphs reads worse than a smaller size of the real face.)
std::vector<QFont> NarrowerFaces(const QFont& font)
{
    std::vector<QFont> faces{font};
    const QString condensed = QFontInfo(font).family() + QStringLiteral(" Condensed");
    if (QFontDatabase::hasFamily(condensed)) {
        QFont named = font;
        named.setFamilies({condensed});
        faces.push_back(named);
    }
    return faces;
}

}  // namespace

void TForm::FitCaptions()
{
    // The layout was made for its font. Where the system lacks that face, the
    // one it gives instead may be wider, and a caption would lose its last
    // letters: that control alone takes the first face, then the largest
    // size, at which its caption fits. With the layout's face nothing changes.
    const QFont font = window_->font();
    constexpr int kSmallest = 6;
    for (TWinControl* control : TabOrderList()) {
        auto* button = qobject_cast<QAbstractButton*>(control->Widget());
        if (!button)
            continue;
        button->setFont(QFont());
        const int room = CaptionRoom(button);
        const QString text = button->text();
        auto fits = [&](const QFont& f) { return QFontMetrics(f).horizontalAdvance(text) <= room; };
        if (text.isEmpty() || fits(font))
            continue;
        const int size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
        std::optional<QFont> chosen;
        for (int px = size; px >= std::min(size, kSmallest) && !chosen; --px)
            for (QFont face : NarrowerFaces(font)) {
                face.setPixelSize(px);
                if (fits(face)) {
                    chosen = face;
                    break;
                }
            }
        if (chosen)
            button->setFont(*chosen);
    }
}

void TForm::ScaleForScreen(int screenPixelsPerInch)
{
    if (screenPixelsPerInch <= 0 || screenPixelsPerInch == PixelsPerInch)
        return;
    Font.Height = static_cast<int>(std::lround(static_cast<double>(Font.Height) * screenPixelsPerInch / PixelsPerInch));
    ApplyFont();
    const int lineHeight = QFontMetrics(window_->font()).height();
    if (lineHeight != TextHeight && TextHeight > 0) {
        std::vector<TControl*> all;
        for (int i = 0; i < ComponentCount(); ++i)
            if (auto* control = dynamic_cast<TControl*>(Components(i)); control && control != this)
                all.push_back(control);
        for (TControl* c : all)
            c->ChangeScale(lineHeight, TextHeight);
        TextHeight = lineHeight;
    }
    PixelsPerInch = screenPixelsPerInch;
}

void TForm::DoCreate() { DispatchEvent(OnCreate, this); }

void TForm::ChildGeometryChanged()
{
    if (!client_)
        return;
    int right = 0;
    int bottom = 0;
    for (TControl* control : Controls()) {
        right = std::max(right, control->GetLeft() + control->GetWidth());
        bottom = std::max(bottom, control->GetTop() + control->GetHeight());
    }
    client_->resize(right, bottom);
}

QWidget* TForm::ClientWidget() const { return client_; }

QScrollArea* TForm::ScrollArea() const { return window_ ? window_->Scroll() : nullptr; }

void TForm::Show()
{
    window_->setWindowTitle(QString::fromStdString(GetCaption()));
    placePending_ = true;
    ApplyWindowGeometry();
    // The first tab stop gets the focus when the window is first activated.
    if (!ActiveControl())
        SelectNext(true);
    PrepareStartupShow(window_);
    PrepareOuterFrame(window_);
    ApplyWindowGeometry();
    window_->show();
    ApplyWindowGeometry();
    ApplyStartupShow(window_);
}

void TForm::Close() { window_->close(); }

void TForm::WindowClosed()
{
    if (Application && Application->MainForm() == this)
        Application->Terminate();
}

std::vector<TWinControl*> TForm::TabOrderList() const
{
    std::vector<TWinControl*> list;
    std::function<void(const TWinControl&)> add = [&](const TWinControl& container) {
        for (TControl* control : container.Controls())
            if (auto* win = dynamic_cast<TWinControl*>(control)) {
                list.push_back(win);
                add(*win);
            }
    };
    add(*this);
    return list;
}

TWinControl* TForm::ActiveControl() const
{
    QWidget* focus = window_->focusWidget();
    if (!focus)
        return nullptr;
    for (TWinControl* control : TabOrderList())
        if (control->Widget() == focus)
            return control;
    return nullptr;
}

TWinControl* TForm::FindNextControl(const TWinControl* from, bool forward, bool tabStopsOnly) const
{
    const std::vector<TWinControl*> list = TabOrderList();
    const int count = static_cast<int>(list.size());
    int at = -1;
    for (int i = 0; i < count; ++i)
        if (list[i] == from)
            at = i;
    if (at < 0)
        at = forward ? count - 1 : 0;
    for (int step = 1; step <= count; ++step) {
        TWinControl* candidate = list[((at + (forward ? step : -step)) % count + count) % count];
        if ((candidate->GetTabStop() || !tabStopsOnly) && candidate->CanFocus()
            && (candidate->Widget()->focusPolicy() & Qt::TabFocus))
            return candidate;
    }
    return nullptr;
}

void TForm::SelectNext(bool forward)
{
    if (TWinControl* next = FindNextControl(ActiveControl(), forward, true)) {
        next->SetFocus();
        window_->Scroll()->ensureWidgetVisible(next->Widget(), 0, 0);
    }
}

void TForm::SelectNextByKey(bool forward, bool tabStopsOnly)
{
    ShowFocusCues();
    TWinControl* next = FindNextControl(ActiveControl(), forward, tabStopsOnly);
    if (!next)
        return;
    next->Widget()->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    window_->Scroll()->ensureWidgetVisible(next->Widget(), 0, 0);
    if (!tabStopsOnly)
        next->FocusedByArrowKey();
}

// The style draws the focus frame only in a window that has this flag. Qt sets
// it when a Tab or arrow key moves the focus with the Tab reason, as ours now
// does; it is set here too, so that a key that finds no other control to go to
// still shows where the focus is, as Qt's own Tab handling does. Once set it
// stays: a click does not hide the cues again.
void TForm::ShowFocusCues()
{
    if (window_->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    window_->setAttribute(Qt::WA_KeyboardFocusChange);
    if (QWidget* focus = window_->focusWidget())
        focus->update();
}

String TitleFromFileName(const String& path)
{
    String name = path;
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != String::npos)
        name.erase(0, slash + 1);
    const std::size_t dot = name.find('.');
    if (dot != String::npos)
        name.erase(dot);
    if (name.empty())
        return name;
    const QString text = QString::fromStdString(name);
    return (text.left(1) + text.mid(1).toLower()).toStdString();
}

String ExceptionDisplayText(const String& message)
{
    String text = message;
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}

namespace {

// The icon is a PNG among the program's resources (none in a test program),
// read as one: a reader left to find the format itself first loads every
// image plugin of the system to ask it, which takes a millisecond of the start.
QIcon ProgramIcon()
{
    QFile file(QStringLiteral(":/MAINICON.png"));
    if (!file.open(QIODevice::ReadOnly))
        return QIcon();
    QImageReader reader(&file, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage picture = reader.read();
    return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
}

}  // namespace

TApplication::TApplication() : TComponent(nullptr)
{
    title_ = TitleFromFileName(QCoreApplication::applicationFilePath().toStdString());
    const QIcon icon = ProgramIcon();
    if (!icon.isNull())
        QApplication::setWindowIcon(icon);
}

TApplication::~TApplication() = default;

void TApplication::Initialize() {}

void TApplication::FormDestroyed(TForm* form)
{
    if (mainForm_ == form)
        mainForm_ = nullptr;
}

void TApplication::FormCreated(TForm* form)
{
    if (!mainForm_)
        mainForm_ = form;
    form->DoCreate();
}

namespace {

void DoneApplication()
{
    // Destroys the main form and everything else the application owns.
    if (Application)
        Application->DestroyComponents();
}

}  // namespace

void TApplication::Run()
{
    if (!cleanupRegistered_) {
        AddExitProc(DoneApplication);
        cleanupRegistered_ = true;
    }
    if (!mainForm_)
        return;
    mainForm_->Show();
    if (!terminated_)
        QApplication::exec();
}

void TApplication::Terminate()
{
    terminated_ = true;
    // Ends every loop that runs, a message box's nested one too, not only the
    // outermost: the program is on its way out wherever the flag was set.
    QCoreApplication::exit(0);
}

void TApplication::ShowException(const Exception* exception)
{
    ShowErrorBox(title_, ExceptionDisplayText(exception ? exception->Message() : String()));
}

void TApplication::HandleException(TObject*)
{
    try {
        throw;
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        ShowException(&e);
    } catch (const std::bad_alloc&) {
        const EOutOfMemory outOfMemory;
        ShowException(&outOfMemory);
    } catch (const std::exception& e) {
        ShowErrorBox(title_, e.what());
    } catch (...) {
        ShowErrorBox(title_, String());
    }
}
