#include "Forms.h"

#include "Dialogs.h"
#include "Dispatch.h"
#include "QtColor.h"
#include "StartupShow.h"
#include "Streaming.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QIcon>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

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

TForm::TForm(TComponent* owner) : TWinControl(owner)
{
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
    const QSize client(GetWidth() - extraW, GetHeight() - extraH);
    const QPoint place(GetLeft(), GetTop());
    if (window_->size() != client)
        window_->resize(client);
    if (window_->pos() != place)
        window_->move(place);
}

void TForm::WindowGeometryChanged()
{
    if (placePending_) {
        ApplyWindowGeometry();
        return;
    }
    // The user moved or resized the window: the form follows.
    const QRect frame = window_->frameGeometry();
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
}

void TForm::ScaleForScreen(int screenPixelsPerInch)
{
    if (screenPixelsPerInch <= 0 || screenPixelsPerInch == PixelsPerInch)
        return;
    Font.Height = static_cast<int>(std::lround(static_cast<double>(Font.Height) * screenPixelsPerInch / PixelsPerInch));
    ApplyFont();
    const int lineHeight = QFontMetrics(window_->font()).height();
    if (lineHeight != TextHeight && TextHeight > 0) {
        auto scale = [&](int v) {
            return static_cast<int>(std::lround(static_cast<double>(v) * lineHeight / TextHeight));
        };
        std::vector<TControl*> all;
        for (int i = 0; i < ComponentCount(); ++i)
            if (auto* control = dynamic_cast<TControl*>(Components(i)); control && control != this)
                all.push_back(control);
        for (TControl* c : all)
            c->SetBounds(scale(c->GetLeft()), scale(c->GetTop()), scale(c->GetWidth()), scale(c->GetHeight()));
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
        if ((candidate->GetTabStop() || !tabStopsOnly) && candidate->CanFocus())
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

TApplication::TApplication() : TComponent(nullptr)
{
    title_ = TitleFromFileName(QCoreApplication::applicationFilePath().toStdString());
    const QIcon icon(":/MAINICON.png");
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
    } catch (const std::exception& e) {
        ShowErrorBox(title_, e.what());
    } catch (...) {
        ShowErrorBox(title_, String());
    }
}
