/*
 * Builds a form from its stored layout in two passes: the text first becomes a tree of
 * LayoutObject values, then the tree becomes components on a form that exists already. The lexer
 * hands the parser one token at a time, and the parser copies what it needs into the tree. The
 * loader walks that tree from the root down, looks up classes, fields and handlers in the form
 * class's tables, and passes each plain value to the setter registered for its property. The
 * Layout functions check a value's kind on behalf of such setters. Malformed text ends the load
 * with an EReadError.
 */
#include "Streaming.h"

#include "Forms.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace {

[[noreturn]] void Fail(int line, const String& what)
{
    throw EReadError("Error reading layout, line " + std::to_string(line) + ": " + what);
}

// Splits the text into tokens on demand. It keeps a reference to the text, not a copy, so the
// string must outlive the lexer.
class Lexer {
public:
    explicit Lexer(const String& text) : text_(text) {}

    enum Kind { End, Name, Number, Quoted, Punct };
    struct Token {
        Kind kind = End;
        String text;
        int line = 1;
    };

    // At the end of the text this returns an End token with empty text, and does so again on each
    // further call.
    Token Next()
    {
        SkipBlanks();
        Token t;
        t.line = line_;
        if (pos_ >= text_.size())
            return t;
        const char c = text_[pos_];
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            const std::size_t start = pos_;
            // A dot belongs to the name, so Font.Height arrives as one token and is later looked
            // up as one property name.
            while (pos_ < text_.size()
                && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_' || text_[pos_] == '.'))
                ++pos_;
            t.kind = Name;
            t.text = text_.substr(start, pos_ - start);
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '$') {
            const std::size_t start = pos_++;
            // Hex digits are taken even without a leading $, so 12AB becomes a single Number token
            // that ParseValue then refuses, rather than a number followed by a name.
            while (pos_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[pos_])))
                ++pos_;
            t.kind = Number;
            t.text = text_.substr(start, pos_ - start);
        } else if (c == '\'') {
            t.kind = Quoted;
            ++pos_;
            for (;;) {
                // A string must close on its own line. Since no token can contain a line break,
                // SkipBlanks is the one place that has to count lines.
                if (pos_ >= text_.size() || text_[pos_] == '\n')
                    Fail(line_, "unterminated string");
                if (text_[pos_] == '\'') {
                    // Two quotes in a row stand for one quote inside the string: 'it''s' gives
                    // it's. A single quote ends the string.
                    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
                        t.text += '\'';
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                t.text += text_[pos_++];
            }
        } else {
            t.kind = Punct;
            t.text = String(1, c);
            ++pos_;
        }
        return t;
    }

private:
    void SkipBlanks()
    {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n')
                ++line_;
            if (c == '\n' || c == ' ' || c == '\t' || c == '\r')
                ++pos_;
            else
                break;
        }
    }

    const String& text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

// Recursive descent with one token of lookahead: token_ is the next token not yet consumed, and
// the constructor reads the first one so that this holds from the start.
class Parser {
public:
    explicit Parser(const String& text) : lexer_(text) { Advance(); }

    LayoutObject ParseRoot()
    {
        LayoutObject root = ParseObject();
        if (token_.kind != Lexer::End)
            Fail(token_.line, "text after the last end");
        return root;
    }

private:
    void Advance() { token_ = lexer_.Next(); }

    // Checks the current token without consuming it, so the caller can still read its text before
    // calling Advance. A null text accepts any token of the kind.
    void Expect(Lexer::Kind kind, const char* text)
    {
        if (token_.kind != kind || (text && token_.text != text))
            Fail(token_.line, String("expected ") + (text ? text : "a name") + ", found '" + token_.text + "'");
    }

    // Reads from "object" through the matching "end", calling itself for nested objects.
    // Properties and children may be mixed in the text but go into separate lists, each in text
    // order. If the text stops before "end", the Expect for a property name raises the error.
    LayoutObject ParseObject()
    {
        Expect(Lexer::Name, "object");
        LayoutObject object;
        object.line = token_.line;
        Advance();
        Expect(Lexer::Name, nullptr);
        object.name = token_.text;
        Advance();
        Expect(Lexer::Punct, ":");
        Advance();
        Expect(Lexer::Name, nullptr);
        object.className = token_.text;
        Advance();
        for (;;) {
            // "end" and "object" reach the parser as ordinary names, so they must be tested before
            // the property branch, and neither can serve as a property name.
            if (token_.kind == Lexer::Name && token_.text == "end") {
                Advance();
                return object;
            }
            if (token_.kind == Lexer::Name && token_.text == "object") {
                object.children.push_back(ParseObject());
                continue;
            }
            Expect(Lexer::Name, nullptr);
            LayoutProperty property;
            property.name = token_.text;
            Advance();
            Expect(Lexer::Punct, "=");
            Advance();
            property.value = ParseValue();
            object.properties.push_back(std::move(property));
        }
    }

    LayoutValue ParseValue()
    {
        LayoutValue value;
        value.line = token_.line;
        switch (token_.kind) {
        case Lexer::Number: {
            value.kind = LayoutValue::Integer;
            const String& t = token_.text;
            try {
                std::size_t used = 0;
                value.integer = t[0] == '$' ? std::stoll(t.substr(1), &used, 16) : std::stoll(t, &used, 10);
                // The conversion stops quietly at the first character it can't use, so the count
                // must cover the whole token. $FF uses 2 of 3 characters less the $, and passes;
                // 12AB uses 2 of 4 and fails. Out-of-range numbers throw from stoll itself and end
                // in the same message.
                if (used != t.size() - (t[0] == '$' ? 1 : 0))
                    throw std::invalid_argument(t);
            } catch (const std::exception&) {
                Fail(token_.line, "invalid number '" + t + "'");
            }
            // The reference t points into token_, so the token may be replaced only after the last
            // use of t.
            Advance();
            return value;
        }
        case Lexer::Quoted:
            value.kind = LayoutValue::Text;
            value.text = token_.text;
            Advance();
            return value;
        case Lexer::Name:
            value.kind = LayoutValue::Symbol;
            value.text = token_.text;
            Advance();
            return value;
        case Lexer::Punct:
            if (token_.text == "[") {
                value.kind = LayoutValue::Set;
                Advance();
                while (!(token_.kind == Lexer::Punct && token_.text == "]")) {
                    Expect(Lexer::Name, nullptr);
                    value.items.push_back(token_.text);
                    Advance();
                    // The comma is optional, so [a b] and [a, b] read alike. An empty pair of
                    // brackets gives a set without items.
                    if (token_.kind == Lexer::Punct && token_.text == ",")
                        Advance();
                }
                Advance();
                return value;
            }
            if (token_.text == "(") {
                value.kind = LayoutValue::List;
                Advance();
                // List items are quoted strings that follow one another without separators.
                while (!(token_.kind == Lexer::Punct && token_.text == ")")) {
                    Expect(Lexer::Quoted, nullptr);
                    value.items.push_back(token_.text);
                    Advance();
                }
                Advance();
                return value;
            }
            break;
        case Lexer::End:
            break;
        }
        Fail(token_.line, "invalid property value '" + token_.text + "'");
    }

    Lexer lexer_;
    Lexer::Token token_;
};

const std::map<String, TColor>& ColorNames()
{
    static const std::map<String, TColor> names = {
        {"clBlack", clBlack},
        {"clWhite", clWhite},
        {"clRed", clRed},
        {"clGreen", clGreen},
        {"clBlue", clBlue},
        {"clYellow", clYellow},
        {"clGray", clGray},
        {"clSilver", clSilver},
        {"clTeeColor", clTeeColor},
        {"clBtnFace", clBtnFace},
        {"clWindowText", clWindowText},
        {"clBtnHighlight", clBtnHighlight},
        {"clBtnShadow", clBtnShadow},
    };
    return names;
}

// Being noreturn, this lets the readers below end on a call to it without a return statement.
[[noreturn]] void WrongValue(const LayoutValue& value) { Fail(value.line, "invalid property value"); }

}  // namespace

LayoutObject ParseLayout(const String& text) { return Parser(text).ParseRoot(); }

// The parser keeps integers as long long, so the range is checked before narrowing: 2147483647
// passes and 2147483648 raises an error.
int LayoutInt(const LayoutValue& value)
{
    if (value.kind != LayoutValue::Integer || value.integer < INT32_MIN || value.integer > INT32_MAX)
        WrongValue(value);
    return static_cast<int>(value.integer);
}

bool LayoutBool(const LayoutValue& value)
{
    if (value.kind == LayoutValue::Symbol && value.text == "True")
        return true;
    if (value.kind == LayoutValue::Symbol && value.text == "False")
        return false;
    WrongValue(value);
}

// The result refers to the string inside value, so it is valid only as long as value is.
// LayoutList works the same way.
const String& LayoutText(const LayoutValue& value)
{
    if (value.kind != LayoutValue::Text)
        WrongValue(value);
    return value.text;
}

// Takes a number from 0 to $FFFFFFFF or a name from ColorNames. A negative number or an unknown
// name is an error.
TColor LayoutColor(const LayoutValue& value)
{
    if (value.kind == LayoutValue::Integer && value.integer >= 0 && value.integer <= 0xFFFFFFFFLL)
        return static_cast<TColor>(value.integer);
    if (value.kind == LayoutValue::Symbol) {
        auto it = ColorNames().find(value.text);
        if (it != ColorNames().end())
            return it->second;
    }
    WrongValue(value);
}

int LayoutSymbol(const LayoutValue& value, const std::map<String, int>& symbols)
{
    if (value.kind == LayoutValue::Symbol) {
        auto it = symbols.find(value.text);
        if (it != symbols.end())
            return it->second;
    }
    WrongValue(value);
}

const std::vector<String>& LayoutList(const LayoutValue& value)
{
    if (value.kind != LayoutValue::List)
        WrongValue(value);
    return value.items;
}

// With a = 1 and b = 4 in symbols, [a, b] gives 5. Repeating a symbol changes nothing, an empty
// set gives 0, and one unknown symbol rejects the whole value.
int LayoutSet(const LayoutValue& value, const std::map<String, int>& symbols)
{
    if (value.kind != LayoutValue::Set)
        WrongValue(value);
    int bits = 0;
    for (const String& item : value.items) {
        auto it = symbols.find(item);
        if (it == symbols.end())
            WrongValue(value);
        bits |= it->second;
    }
    return bits;
}

TClassInfo::TClassInfo(String className, const TClassInfo* base, std::function<TComponent*(TComponent*)> create)
    : className_(std::move(className)), base_(base), create_(std::move(create))
{}

// A class registered with an empty create function can still pass its properties on to derived
// classes, but asking for an instance raises an error.
TComponent* TClassInfo::Create(TComponent* owner) const
{
    if (!create_)
        throw EReadError("Cannot create an instance of " + className_);
    return create_(owner);
}

// Registering a name twice keeps the later setter. The returned reference allows calls to be
// chained.
TClassInfo& TClassInfo::Property(const String& name, Setter setter)
{
    properties_[name] = std::move(setter);
    return *this;
}

TClassInfo& TClassInfo::Event(const String& name, EventSetter setter)
{
    events_[name] = std::move(setter);
    return *this;
}

// Searches this class first and then its bases, so a derived class's entry hides one of the same
// name further up. The pointer refers to the table's own entry; null means no class in the chain
// has it.
const TClassInfo::Setter* TClassInfo::FindProperty(const String& name) const
{
    for (const TClassInfo* info = this; info; info = info->base_) {
        auto it = info->properties_.find(name);
        if (it != info->properties_.end())
            return &it->second;
    }
    return nullptr;
}

const TClassInfo::EventSetter* TClassInfo::FindEvent(const String& name) const
{
    for (const TClassInfo* info = this; info; info = info->base_) {
        auto it = info->events_.find(name);
        if (it != info->events_.end())
            return &it->second;
    }
    return nullptr;
}

// The table is filled by Field alone, so a layout can use a class only if some field of the form
// is declared with it.
const TClassInfo* TFormClass::FindClass(const String& className) const
{
    auto it = classes_.find(className);
    return it == classes_.end() ? nullptr : it->second;
}

bool TFormClass::BindField(TForm& form, const String& name, TComponent* component) const
{
    auto it = fields_.find(name);
    if (it == fields_.end())
        return false;
    it->second(form, component);
    return true;
}

// Returns an empty handler for an unknown name, which the caller must test for. A found handler
// holds the form's address, so it must not be called after the form is gone.
TNotifyEvent TFormClass::FindMethod(TForm& form, const String& name) const
{
    auto it = methods_.find(name);
    if (it == methods_.end())
        return nullptr;
    return it->second(form);
}

std::vector<String> TFormClass::FieldNames() const
{
    std::vector<String> names;
    for (const auto& [name, bind] : fields_)
        names.push_back(name);
    return names;
}

namespace {

// Applies the properties in the order of the layout, so a setter sees the effects of those before
// it.
void ApplyProperties(
    TComponent& component, const TClassInfo& info, const LayoutObject& object, TForm& form, const TFormClass& formClass)
{
    for (const LayoutProperty& property : object.properties) {
        // Events are looked up first, so a name registered as both would count as an event. Its
        // value must be a bare symbol, the name of a method in the form class's table.
        if (const auto* event = info.FindEvent(property.name)) {
            if (property.value.kind != LayoutValue::Symbol)
                WrongValue(property.value);
            TNotifyEvent handler = formClass.FindMethod(form, property.value.text);
            if (!handler)
                Fail(property.value.line, "method " + property.value.text + " not found");
            (*event)(component, std::move(handler));
            continue;
        }
        const auto* setter = info.FindProperty(property.name);
        if (!setter)
            Fail(property.value.line, "property " + object.name + "." + property.name + " does not exist");
        (*setter)(component, property.value);
    }
}

// Works depth first: each component is complete with its properties and bound to its field before
// its own children are created. The names that were bound collect in bound for the final check in
// LoadFormLayout.
void LoadChildren(TForm& form, TComponent& parent, const LayoutObject& object, const TFormClass& formClass,
    std::vector<String>& bound)
{
    for (const LayoutObject& child : object.children) {
        const TClassInfo* info = formClass.FindClass(child.className);
        if (!info)
            Fail(child.line, "class " + child.className + " not found");
        if (form.FindComponent(child.name))
            Fail(child.line, "a component named " + child.name + " already exists");
        // The form owns each component however deep it is nested; the nesting decides just the
        // parent, set below.
        TComponent* component = info->Create(&form);
        component->Name = child.name;
        // The parent is set before the properties, so setters run on a component that is already
        // in its place.
        component->SetParentComponent(&parent);
        ApplyProperties(*component, *info, child, form, formClass);
        if (formClass.BindField(form, child.name, component))
            bound.push_back(child.name);
        LoadChildren(form, *component, child, formClass, bound);
    }
}

}  // namespace

void LoadFormLayout(TForm& form, const TFormClass& formClass)
{
    // Tested before the call below, because building a String from a null pointer is undefined.
    if (!formClass.Layout())
        throw EReadError("Resource " + formClass.ClassName() + " not found");
    const LayoutObject root = ParseLayout(formClass.Layout());
    if (root.className != formClass.ClassName())
        Fail(root.line, "the layout describes " + root.className + ", not " + formClass.ClassName());
    form.Name = root.name;
    // The root's properties come from TForm's table, while its handlers are looked up in the form
    // class's own.
    ApplyProperties(form, TForm::StaticClass(), root, form, formClass);
    std::vector<String> bound;
    LoadChildren(form, form, root, formClass, bound);
    // Each declared field needs a component, or its pointer would be left unbound. The first one
    // lacking, in name order, is reported.
    for (const String& field : formClass.FieldNames())
        if (std::find(bound.begin(), bound.end(), field) == bound.end())
            throw EReadError("The layout of " + formClass.ClassName() + " has no component " + field);
}
