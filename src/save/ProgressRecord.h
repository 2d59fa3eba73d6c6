#pragma once
// One value of a progress record, kept in the save store under its key: its default, its shape
// (the type it has in memory and in the file), how its first use loads it, and the reset that
// puts it back to its default between tests. The four progress records are built on it.
#include <optional>
#include <string>
#include <utility>

#include "platform/core/StaticState.h"
#include "save/SerializationManager.h"

namespace game {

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

    ProgressRecord(std::string key, MakeDefault makeDefault, FirstUse firstUse, Fit fit = nullptr)
        : key_(std::move(key)),
          makeDefault_(makeDefault),
          firstUse_(firstUse),
          fit_(fit),
          value_(makeDefault()) {
        platform::StaticState::addReset([this] {
            value_ = makeDefault_();
            used_ = false;
        });
    }
    ProgressRecord(const ProgressRecord&) = delete;
    ProgressRecord& operator=(const ProgressRecord&) = delete;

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
        SerializationManager::Save(key_, value_);
    }

  private:
    std::string key_;
    MakeDefault makeDefault_;
    FirstUse firstUse_;
    Fit fit_;
    Shape value_;
    bool used_ = false;
};

}  // namespace game
