#pragma once
// Stored layouts: the text that describes a form's components, and the
// tables through which the loader creates components, sets their properties
// and binds the form's fields and handlers by name.
//
//   object Form1: TForm1
//     Caption = 'text'
//     object Button1: TButton
//       Left = 8
//       OnClick = Button1Click
//     end
//   end

#include "Classes.h"
#include "Graphics.h"
#include "SysUtils.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class TForm;

struct LayoutValue {
    enum Kind { Integer, Text, Symbol, Set, List } kind = Integer;
    long long integer = 0;
    String text;                // Text and Symbol
    std::vector<String> items;  // Set (symbols) and List (texts)
    int line = 0;
};

struct LayoutProperty {
    String name;  // may be dotted: Font.Height
    LayoutValue value;
};

struct LayoutObject {
    String name;
    String className;
    std::vector<LayoutProperty> properties;
    std::vector<LayoutObject> children;
    int line = 0;
};

// Parses a layout text; raises EReadError with the line on malformed input.
LayoutObject ParseLayout(const String& text);

// Reading typed values out of a LayoutValue; each raises EReadError on a wrong kind.
int LayoutInt(const LayoutValue& value);
bool LayoutBool(const LayoutValue& value);
const String& LayoutText(const LayoutValue& value);
TColor LayoutColor(const LayoutValue& value);
int LayoutSymbol(const LayoutValue& value, const std::map<String, int>& symbols);
// The texts of a list ('a' 'b'); the OR of the symbols of a set [a, b].
const std::vector<String>& LayoutList(const LayoutValue& value);
int LayoutSet(const LayoutValue& value, const std::map<String, int>& symbols);

// The component a property table's setter works on, as its own class.
template <class T>
T& As(TComponent& component)
{
    return static_cast<T&>(component);
}

// A pointer to a member of C of type M. Spelled as a name, the parameters
// that take one read alike to every clang-format release.
template <class C, class M>
using MemberPointer = M C::*;

// The member that a chain of member pointers leads to from object.
template <class Object>
Object& MemberOf(Object& object)
{
    return object;
}

template <class Object, class Member, class... Rest>
decltype(auto) MemberOf(Object& object, Member member, Rest... rest)
{
    return MemberOf(object.*member, rest...);
}

// A property table's setter that assigns read(value) to a member of the
// component: SetInt(&TControl::Left), or through nested members for a
// dotted name, SetInt(&TForm::Font, &TFont::Height) for Font.Height.
template <class Read, class C, class M, class... Rest>
auto MemberSetter(Read read, MemberPointer<C, M> first, Rest... rest)
{
    return
        [read, first, rest...](TComponent& c, const LayoutValue& v) { MemberOf(As<C>(c).*first, rest...) = read(v); };
}

template <class... Path>
auto SetInt(Path... path)
{
    return MemberSetter(LayoutInt, path...);
}

template <class... Path>
auto SetBool(Path... path)
{
    return MemberSetter(LayoutBool, path...);
}

template <class... Path>
auto SetText(Path... path)
{
    return MemberSetter(LayoutText, path...);
}

template <class... Path>
auto SetColor(Path... path)
{
    return MemberSetter(LayoutColor, path...);
}

template <class... Path>
auto SetTexts(Path... path)
{
    return MemberSetter(LayoutList, path...);
}

// One of the named symbols, as the member's enumeration E.
template <class E, class... Path>
auto SetSymbol(const std::map<String, int>& names, Path... path)
{
    return MemberSetter([&names](const LayoutValue& v) { return static_cast<E>(LayoutSymbol(v, names)); }, path...);
}

// The OR of a set of named symbols.
template <class... Path>
auto SetSymbols(const std::map<String, int>& names, Path... path)
{
    return MemberSetter([&names](const LayoutValue& v) { return LayoutSet(v, names); }, path...);
}

// How a class's table makes one of its components: MakeComponent<TButton>.
template <class T>
TComponent* MakeComponent(TComponent* owner)
{
    return new T(owner);
}

// An event property: the handler, already looked up on the form, goes to the member.
template <class C>
auto SetHandler(MemberPointer<C, TNotifyEvent> member)
{
    return [member](TComponent& c, TNotifyEvent e) { As<C>(c).*member = std::move(e); };
}

// What a class offers the loader: how to create one and how to set each property.
class TClassInfo {
public:
    using Setter = std::function<void(TComponent&, const LayoutValue&)>;
    // Event properties get the handler already looked up on the form.
    using EventSetter = std::function<void(TComponent&, TNotifyEvent)>;

    TClassInfo(String className, const TClassInfo* base, std::function<TComponent*(TComponent*)> create);

    const String& ClassName() const { return className_; }
    TComponent* Create(TComponent* owner) const;

    TClassInfo& Property(const String& name, Setter setter);
    TClassInfo& Event(const String& name, EventSetter setter);

    const Setter* FindProperty(const String& name) const;
    const EventSetter* FindEvent(const String& name) const;

private:
    String className_;
    const TClassInfo* base_;
    std::function<TComponent*(TComponent*)> create_;
    std::map<String, Setter> properties_;
    std::map<String, EventSetter> events_;
};

// A form class: its name, its stored layout, its published fields and handlers,
// and the classes of the components it holds.
class TFormClass {
public:
    TFormClass(String className, const char* layout) : className_(std::move(className)), layout_(layout) {}

    template <class Form, class T>
    TFormClass& Field(const String& name, MemberPointer<Form, T*> member)
    {
        classes_.emplace(T::StaticClass().ClassName(), &T::StaticClass());
        fields_.emplace(name, [member, name](TForm& form, TComponent* component) {
            auto* typed = dynamic_cast<T*>(component);
            if (!typed)
                throw EReadError("Invalid class for field " + name);
            static_cast<Form&>(form).*member = typed;
        });
        return *this;
    }

    template <class Form>
    TFormClass& Method(const String& name, void (Form::*method)(TObject*))
    {
        methods_.emplace(name, [method](TForm& form) -> TNotifyEvent {
            Form* self = &static_cast<Form&>(form);
            return [self, method](TObject* sender) { (self->*method)(sender); };
        });
        return *this;
    }

    const String& ClassName() const { return className_; }
    const char* Layout() const { return layout_; }

    const TClassInfo* FindClass(const String& className) const;
    // Binds the component to the field of that name, if the form has one.
    bool BindField(TForm& form, const String& name, TComponent* component) const;
    TNotifyEvent FindMethod(TForm& form, const String& name) const;
    std::vector<String> FieldNames() const;

private:
    String className_;
    const char* layout_;
    std::map<String, const TClassInfo*> classes_;
    std::map<String, std::function<void(TForm&, TComponent*)>> fields_;
    std::map<String, std::function<TNotifyEvent(TForm&)>> methods_;
};

// Builds the components of a layout onto a form that exists already.
void LoadFormLayout(TForm& form, const TFormClass& formClass);
