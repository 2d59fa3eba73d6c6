#pragma once
// One value of a progress record, kept in the save store under its key: its default, its shape
// (the type it has in memory and in the file), the entries it may hold, how its first use loads
// it, and the reset that puts it back to its default between tests. Every record registers its key
// with its rule, so that the save inspector knows each key, shape and length from the record that
// owns it (save/Records.h declares them all).
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/StaticState.h"
#include "save/NrbfCodec.h"
#include "save/SerializationManager.h"

namespace game {

/// What a key holds when the game writes it; `save set` refuses anything else.
struct SaveKeyRule {
    std::string_view key;
    std::size_t shape = 0;          ///< index of the SaveValue alternative
    std::size_t fewestEntries = 0;  ///< arrays: fewest entries
    std::size_t mostEntries = 0;    ///< arrays: most entries; never more than one save file holds
    bool nonNegative = false;       ///< integers: no value below 0
};

/// The most entries an array may have in a file that the store reads (kMaxFileBytes at most).
constexpr std::size_t largestArrayInAFile(bool integers) {
    return (SerializationManager::kMaxFileBytes - kArrayStreamBytes) / (integers ? 4 : 1);
}

/// What a record may hold: for an array, from 1 entry up to what one save file holds by default.
struct Limits {
    std::size_t fewest = 1;
    std::size_t most = largestArrayInAFile(false);
    bool nonNegative = false;  ///< integers: no value below 0

    static constexpr Limits exactly(std::size_t count, bool nonNegative = false) {
        return {count, count, nonNegative};
    }
};

/// Every key the records declared, in the order they were declared (the inspector's order).
/// Defined beside the records themselves, so that a program that reads it has them all.
const std::vector<SaveKeyRule>& saveKeyRules();
/// The rule of `key`; none for a key no record declares.
const SaveKeyRule* findSaveKey(std::string_view key);
/// Called by each record when it is made.
void registerSaveKey(const SaveKeyRule& rule);

/// What the first use of a record's value does.
enum class FirstUse {
    Load,         ///< reads the file; without a usable one the default stays and nothing is written
    LoadOrWrite,  ///< reads the file; without a usable one the default is written at once
    Nothing,      ///< reads nothing: the record loads when its owner says so
};

template <class Shape>
class ProgressRecord {
  public:
    using MakeDefault = Shape (*)();
    /// Adjusts a value read from the file (lists grow to the entries the game needs).
    using Fit = void (*)(Shape&);

    ProgressRecord(std::string key, Limits limits, MakeDefault makeDefault, FirstUse firstUse,
                   Fit fit = nullptr)
        : key_(std::move(key)),
          makeDefault_(makeDefault),
          firstUse_(firstUse),
          fit_(fit),
          value_(makeDefault()) {
        constexpr bool isArray =
            kShape == kShapeIndex<std::vector<bool>> || kShape == kShapeIndex<std::vector<std::int32_t>>;
        const std::size_t fileHolds = largestArrayInAFile(kShape == kShapeIndex<std::vector<std::int32_t>>);
        rule_ = {key_, kShape, isArray ? limits.fewest : 0, isArray ? std::min(limits.most, fileHolds) : 0,
                 limits.nonNegative};
        registerSaveKey(rule_);
        platform::StaticState::addReset([this] {
            value_ = makeDefault_();
            used_ = false;
        });
    }
    ProgressRecord(const ProgressRecord&) = delete;
    ProgressRecord& operator=(const ProgressRecord&) = delete;

    const std::string& key() const { return key_; }
    /// What the game writes under the key.
    const SaveKeyRule& rule() const { return rule_; }
    /// Whether `value` has as many entries as the rule allows (always, for a single value).
    bool fits(const Shape& value) const {
        if constexpr (requires { value.size(); })
            return value.size() >= rule_.fewestEntries && value.size() <= rule_.mostEntries;
        else
            return true;
    }

    /// The value; its first use loads it as the record's FirstUse says.
    Shape& value() {
        if (!used_) {
            used_ = true;
            if (firstUse_ != FirstUse::Nothing && !load() && firstUse_ == FirstUse::LoadOrWrite) save();
        }
        return value_;
    }

    /// Reads the file: true, with the value replaced (and fitted), when it holds a value of this
    /// shape; false, the value as it was, when there is no usable file.
    bool load() {
        used_ = true;
        std::optional<Shape> stored = read();
        if (!stored) return false;
        value_ = std::move(*stored);
        if (fit_) fit_(value_);
        return true;
    }

    /// The value the file holds, changing nothing; none without a usable file (a value of another
    /// shape is logged as unusable).
    std::optional<Shape> read() const {
        std::optional<SaveValue> stored = SerializationManager::Load(key_);
        if (!stored) return std::nullopt;
        if (Shape* value = std::get_if<Shape>(&*stored)) return std::move(*value);
        SerializationManager::rejectLoaded(key_);
        return std::nullopt;
    }

    /// Writes the value to the file.
    void save() {
        used_ = true;
        saved_ = value_;  // into the value saved last time, which keeps its list's storage
        SerializationManager::Save(key_, saved_);
    }

    /// Writes the value to the file, as a value saved many times a minute (SaveOften).
    void saveOften() requires std::is_same_v<Shape, std::int32_t> {
        used_ = true;
        SerializationManager::SaveOften(key_, value_);
    }

  private:
    static constexpr std::size_t kShape = kShapeIndex<Shape>;

    std::string key_;
    SaveKeyRule rule_;
    MakeDefault makeDefault_;
    FirstUse firstUse_;
    Fit fit_;
    Shape value_;
    SaveValue saved_{Shape{}};
    bool used_ = false;
};

}  // namespace game
