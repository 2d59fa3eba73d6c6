#pragma once
// Scene-data fields. Each component type lists the fields designers may set, once, in its
// `fields` function; the scene loader, its error messages and any debug view all walk that list
// with a FieldVisitor. A field that is set at run time or hidden from the editor is not listed.
//
//     void Bullet::fields(FieldVisitor& f) {
//         f("bulletSpeed", bulletSpeed, {0, 1000})("time", time, kSeconds)("layerMask", layerMask);
//     }
//
// A number (or a list of numbers, or each part of a size) that a bad value could turn into a hang,
// a crash or a huge allocation declares the range of values that make sense; the loader refuses
// any value outside it.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Ease.h"
#include "platform/core/Handle.h"
#include "platform/core/Layers.h"
#include "platform/core/Math.h"

namespace platform {

class SceneObject;
class Component;
class Template;
class FieldVisitor;

using TemplateRef = std::shared_ptr<const Template>;
using ObjectRef = Handle<SceneObject>;
/// A plain record read from a data file of its own (a ship record), shared read-only by every
/// field that names the same file. Scene files name it as "ships/Falcon": root/data/ships/Falcon.json.
template <class R>
using DataRef = std::shared_ptr<const R>;

/// A field that names a component of a given type (the field's own type).
class ComponentRef {
  public:
    virtual ~ComponentRef() = default;
    virtual std::string_view typeName() const = 0;
    /// Points the field at the first component of its type on `object`; false when there is none.
    virtual bool assignFrom(SceneObject& object) = 0;
    /// True when `component` is of the field's type (lets a loader check a reference before objects exist).
    virtual bool accepts(const Component& component) const = 0;
    virtual Component* get() const = 0;
};

/// A field holding a list: the visitor may resize it, then visits each element.
class ArrayField {
  public:
    virtual ~ArrayField() = default;
    virtual std::size_t size() const = 0;
    virtual void resize(std::size_t n) = 0;
    /// Visits element `i` as a field named by its index.
    virtual void visitElement(std::size_t i, FieldVisitor& visitor) = 0;
    /// The most entries the field's declaration allows.
    virtual std::size_t maxSize() const { return static_cast<std::size_t>(-1); }
};

/// A field holding a plain record (a wave, a block kind, a sound entry...) with fields of its own.
class RecordField {
  public:
    virtual ~RecordField() = default;
    virtual void visitFields(FieldVisitor& visitor) = 0;
    /// The record's type, for a loader that checks some records beyond their fields.
    virtual std::type_index recordType() const = 0;
};

/// A field naming a data file that holds one plain record of the field's record type.
class DataField {
  public:
    virtual ~DataField() = default;
    /// The record type, so that one file is never read as two different types.
    virtual std::type_index recordType() const = 0;
    /// A fresh record of the field's type, filled by `fill` (which visits the record's fields).
    virtual std::shared_ptr<const void> makeRecord(FieldVisitor& fill) const = 0;
    /// Points the field at `record` (made by makeRecord of a field of the same type), or at none.
    virtual void set(std::shared_ptr<const void> record) = 0;
};

/// A field holding one value of an enumeration, named in scene files by its value names.
class EnumField {
  public:
    virtual ~EnumField() = default;
    virtual std::span<const std::string_view> names() const = 0;
    virtual int get() const = 0;
    virtual void set(int value) = 0;
};

/// Enumerations that can be fields declare `std::span<const std::string_view> enumNames(E)` beside
/// them, listing the names of the values 0, 1, 2...
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    { enumNames(e) } -> std::convertible_to<std::span<const std::string_view>>;
};

template <class R>
concept Record = requires(R r, FieldVisitor& v) {
    r.fields(v);
}
&&!std::is_base_of_v<Component, R>;

/// The values a designer number may take, both ends included.
struct FieldRange {
    double min;
    double max;
    bool contains(double value) const { return value >= min && value <= max; }
};

/// The most entries a list field may hold (every list holds at most kMaxListLength of the loader).
struct ListLength {
    std::size_t max;
};

/// Common ranges: a duration in seconds, a fraction, a percentage.
inline constexpr FieldRange kSeconds{0, 3600};
inline constexpr FieldRange kFraction{0, 1};
inline constexpr FieldRange kPercent{0, 100};

class FieldVisitor {
  public:
    virtual ~FieldVisitor() = default;

    virtual void visit(std::string_view name, bool& value) = 0;
    virtual void visit(std::string_view name, int& value) = 0;
    virtual void visit(std::string_view name, std::uint8_t& value) = 0;
    virtual void visit(std::string_view name, float& value) = 0;
    virtual void visit(std::string_view name, std::string& value) = 0;
    virtual void visit(std::string_view name, Vec2& value) = 0;
    virtual void visit(std::string_view name, Vec3& value) = 0;
    virtual void visit(std::string_view name, Color& value) = 0;
    virtual void visit(std::string_view name, LayerMask& value) = 0;
    virtual void visit(std::string_view name, Gradient& value) = 0;
    virtual void visit(std::string_view name, EaseCurve& value) = 0;
    virtual void visit(std::string_view name, TemplateRef& value) = 0;
    virtual void visit(std::string_view name, ObjectRef& value) = 0;
    virtual void visit(std::string_view name, ComponentRef& value) = 0;
    virtual void visit(std::string_view name, ArrayField& value) = 0;
    virtual void visit(std::string_view name, RecordField& value) = 0;
    virtual void visit(std::string_view name, EnumField& value) = 0;
    virtual void visit(std::string_view name, DataField& value) = 0;

    /// A number, or a size each of whose parts, must lie within `range`. Visitors that do not
    /// check values visit it as a plain field.
    virtual void visit(std::string_view name, int& value, FieldRange) { visit(name, value); }
    virtual void visit(std::string_view name, std::uint8_t& value, FieldRange) { visit(name, value); }
    virtual void visit(std::string_view name, float& value, FieldRange) { visit(name, value); }
    virtual void visit(std::string_view name, Vec2& value, FieldRange) { visit(name, value); }

    /// Visits one field, choosing the form from its C++ type.
    template <class T>
    FieldVisitor& operator()(std::string_view name, T& value);
    /// Visits a number, a size or a list of numbers whose values must lie within `range`.
    template <class T>
    FieldVisitor& operator()(std::string_view name, T& value, FieldRange range);
    /// Visits a list that may hold at most `length.max` entries.
    template <class T>
    FieldVisitor& operator()(std::string_view name, std::vector<T>& list, ListLength length);
};

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsDataRef : std::false_type {};
template <class R>
struct IsDataRef<std::shared_ptr<const R>> : std::bool_constant<Record<R>> {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
class ComponentRefOf final : public ComponentRef {
  public:
    explicit ComponentRefOf(Handle<T>& handle) : handle_(handle) {}
    std::string_view typeName() const override { return T::kTypeName; }
    bool assignFrom(SceneObject& object) override;            // defined in SceneObject.h
    bool accepts(const Component& component) const override;  // defined in SceneObject.h
    Component* get() const override { return handle_.get(); }

  private:
    Handle<T>& handle_;
};

template <class T>
class ArrayFieldOf final : public ArrayField {
  public:
    explicit ArrayFieldOf(std::vector<T>& values) : values_(values) {}
    ArrayFieldOf(std::vector<T>& values, FieldRange range) : values_(values), range_(range), ranged_(true) {}
    ArrayFieldOf(std::vector<T>& values, ListLength length) : values_(values), maxSize_(length.max) {}
    std::size_t size() const override { return values_.size(); }
    std::size_t maxSize() const override { return maxSize_; }
    void resize(std::size_t n) override { values_.resize(n); }
    void visitElement(std::size_t i, FieldVisitor& visitor) override {
        std::string name = std::to_string(i);
        if constexpr (std::is_same_v<T, bool>) {
            bool value = values_[i];
            visitor(name, value);
            values_[i] = value;
        } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, std::uint8_t> ||
                             std::is_same_v<T, float> || std::is_same_v<T, Vec2>) {
            if (ranged_)
                visitor(name, values_[i], range_);
            else
                visitor(name, values_[i]);
        } else {
            visitor(name, values_[i]);
        }
    }

  private:
    std::vector<T>& values_;
    FieldRange range_{0, 0};
    bool ranged_ = false;
    std::size_t maxSize_ = static_cast<std::size_t>(-1);
};

template <class R>
class RecordFieldOf final : public RecordField {
  public:
    explicit RecordFieldOf(R& record) : record_(record) {}
    void visitFields(FieldVisitor& visitor) override { record_.fields(visitor); }
    std::type_index recordType() const override { return typeid(R); }

  private:
    R& record_;
};

template <class E>
class EnumFieldOf final : public EnumField {
  public:
    explicit EnumFieldOf(E& value) : value_(value) {}
    std::span<const std::string_view> names() const override { return enumNames(value_); }
    int get() const override { return static_cast<int>(value_); }
    void set(int value) override { value_ = static_cast<E>(value); }

  private:
    E& value_;
};

template <class R>
class DataFieldOf final : public DataField {
  public:
    explicit DataFieldOf(DataRef<R>& value) : value_(value) {}
    std::type_index recordType() const override { return typeid(R); }
    std::shared_ptr<const void> makeRecord(FieldVisitor& fill) const override {
        auto record = std::make_shared<R>();
        record->fields(fill);
        return record;
    }
    void set(std::shared_ptr<const void> record) override {
        value_ = std::static_pointer_cast<const R>(std::move(record));
    }

  private:
    DataRef<R>& value_;
};

}  // namespace detail

template <class T>
FieldVisitor& FieldVisitor::operator()(std::string_view name, T& value) {
    if constexpr (IsHandle<T>::value && !std::is_same_v<T, ObjectRef>) {
        detail::ComponentRefOf<typename T::element_type> ref(value);
        visit(name, static_cast<ComponentRef&>(ref));
    } else if constexpr (detail::IsDataRef<T>::value) {
        detail::DataFieldOf<std::remove_const_t<typename T::element_type>> data(value);
        visit(name, static_cast<DataField&>(data));
    } else if constexpr (detail::IsVector<T>::value) {
        detail::ArrayFieldOf<typename T::value_type> array(value);
        visit(name, static_cast<ArrayField&>(array));
    } else if constexpr (NamedEnum<T>) {
        detail::EnumFieldOf<T> field(value);
        visit(name, static_cast<EnumField&>(field));
    } else if constexpr (Record<T>) {
        detail::RecordFieldOf<T> record(value);
        visit(name, static_cast<RecordField&>(record));
    } else {
        visit(name, value);
    }
    return *this;
}

template <class T>
FieldVisitor& FieldVisitor::operator()(std::string_view name, T& value, FieldRange range) {
    if constexpr (detail::IsVector<T>::value) {
        detail::ArrayFieldOf<typename T::value_type> array(value, range);
        visit(name, static_cast<ArrayField&>(array));
    } else {
        static_assert(std::is_same_v<T, int> || std::is_same_v<T, std::uint8_t> || std::is_same_v<T, float> ||
                          std::is_same_v<T, Vec2>,
                      "only numbers, sizes and lists of them take a range");
        visit(name, value, range);
    }
    return *this;
}

template <class T>
FieldVisitor& FieldVisitor::operator()(std::string_view name, std::vector<T>& list, ListLength length) {
    detail::ArrayFieldOf<T> array(list, length);
    visit(name, static_cast<ArrayField&>(array));
    return *this;
}

}  // namespace platform
