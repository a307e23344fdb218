#pragma once
// Forms and the application object.
//
// Set by a stored layout and read by nothing: TForm's OldCreateOrder and
// AutoScroll, TFont's Charset.

#include "Controls.h"
#include "SysUtils.h"

#include <QSize>
#include <functional>
#include <map>
#include <new>

class QScrollArea;
class TFormClass;
class FormWindow;

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TFont {
    String Name = "Tahoma";
    // Negative: the character height in pixels, as the layout stores it.
    int Height = -11;
    TColor Color = clWindowText;
    int Charset = 1;  // DEFAULT_CHARSET
    int Style = 0;    // TFontStyle bits
};

// A window's outer place and size, or a screen's area, in pixels.
struct WindowPlace {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowPlace&) const = default;
};

// Where a window goes on a screen's available area: where it was stored when
// it fits; otherwise shrunk to the area where it is larger and moved in.
WindowPlace FitIntoArea(WindowPlace outer, WindowPlace area);

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;
    static const TClassInfo& StaticClass();

    TFont Font;
    TColor Color = clBtnFace;
    int PixelsPerInch = 96;
    int TextHeight = 13;
    bool OldCreateOrder = false;
    bool AutoScroll = true;
    bool Scaled = true;
    bool KeyPreview = false;
    TNotifyEvent OnCreate;

    // Left, Top, Width and Height are the outer frame of the window.
    void SetBounds(int left, int top, int width, int height) override;

    // Builds the components of a stored layout, binds fields and handlers.
    void LoadLayout(const TFormClass& formClass);
    // Runs OnCreate through the dispatch point.
    void DoCreate();

    void Show();
    void Close();

    // The components in tab order, each container followed by its children.
    std::vector<TWinControl*> TabOrderList() const;
    // The control after (or before) from in the tab-order list that can take
    // the focus from the keyboard, wrapping around; with tabStopsOnly only a
    // tab stop. One that takes it only from a click is passed. From no
    // control, the search starts at the end (or the start). Null when none can.
    TWinControl* FindNextControl(const TWinControl* from, bool forward, bool tabStopsOnly) const;
    // Moves the focus to the next (or previous) tab stop, wrapping around.
    void SelectNext(bool forward);
    // What Tab, Shift+Tab (tab stops only) and the arrow keys do: the same move
    // from the focused control, after which the window shows where the focus is.
    void SelectNextByKey(bool forward, bool tabStopsOnly);
    TWinControl* ActiveControl() const;

    QWidget* ClientWidget() const override;
    QScrollArea* ScrollArea() const;

    // The layout's rule for screens other than PixelsPerInch: the font grows with
    // the screen and, if its line height changes, every control with it.
    void ScaleForScreen(int screenPixelsPerInch);
    // Gives each button, check box and radio button whose caption is wider
    // than its place in the form's font a narrower face or a smaller size.
    void FitCaptions();

protected:
    void ChildGeometryChanged() override;

private:
    friend class FormWindow;
    void ApplyFont();
    void ApplyWindowGeometry();
    void WindowGeometryChanged();
    void WindowClosed();
    void ShowFocusCues();

    FormWindow* window_ = nullptr;
    QWidget* client_ = nullptr;
    bool placePending_ = false;
    // The client size last asked of the window system.
    QSize requestedClient_;
};

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    void Initialize();

    // Allocates the form, stores it in *reference before it is constructed,
    // builds it from its layout, runs OnCreate, and makes the first one the main form.
    // On failure *reference is reset to nullptr and the exception goes on.
    template <class T>
    void CreateForm(T** reference);

    // Shows the main form and runs the message loop until the application terminates.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }

    const String& Title() const { return title_; }
    TForm* MainForm() const { return mainForm_; }

    // The error box for an exception's message.
    void ShowException(const Exception* exception);
    // A form owned by the application is going away.
    void FormDestroyed(TForm* form);
    // Called inside a catch block: drops an EAbort, displays an Exception, and
    // reports anything else in the generic error box.
    void HandleException(TObject* sender);

private:
    void FormCreated(TForm* form);

    String title_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool cleanupRegistered_ = false;
};

extern TApplication* Application;

template <class T>
void TApplication::CreateForm(T** reference)
{
    void* memory = ::operator new(sizeof(T));
    *reference = static_cast<T*>(memory);
    T* form = nullptr;
    try {
        form = new (memory) T(this);
    } catch (...) {
        *reference = nullptr;
        ::operator delete(memory);
        throw;
    }
    try {
        form->LoadLayout(T::FormClass());
    } catch (...) {
        *reference = nullptr;
        delete form;
        throw;
    }
    FormCreated(form);
}

// The application's title for a program file: its name without folder and
// without everything from the first full stop on, every letter after the
// first in lower case.
String TitleFromFileName(const String& path);

// What the exception display shows for a message: a full stop is added when
// the last character sorts after ".".
String ExceptionDisplayText(const String& message);
