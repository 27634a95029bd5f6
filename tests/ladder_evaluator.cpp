#include "ladder_evaluator.h"

#include <cctype>
#include <typeinfo>

#include "elements/contacts.h"
#include "elements/counter.h"

namespace {

std::string Key(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

bool IsBlock(const std::type_info& type) {
  return type == typeid(ELEM_SERIES) || type == typeid(ELEM_PARALLEL);
}

}  // namespace

LadderEvaluator::LadderEvaluator(const ELEM_PROGRAM& program) : program_(program) {
  for (const auto& rung : program_.items) CollectNames(static_cast<const ELEM_LIST&>(*rung));
}

void LadderEvaluator::CollectNames(const ELEM_LIST& list) {
  for (const auto& item : list.items) {
    const ELEM& element = *item;
    const std::type_info& type = typeid(element);
    if (type == typeid(ELEM_CONTACTS)) {
      contactNames_.insert(Key(static_cast<const ELEM_CONTACTS&>(element).Name()));
    } else if (type == typeid(ELEM_COIL)) {
      coilNames_.insert(Key(static_cast<const ELEM_COIL&>(element).Name()));
    } else if (IsBlock(type)) {
      CollectNames(static_cast<const ELEM_LIST&>(element));
    }
  }
}

bool LadderEvaluator::Models(const ELEM_LIST& list) {
  const auto plain = [](std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    }
    return true;
  };
  for (const auto& item : list.items) {
    const ELEM& element = *item;
    const std::type_info& type = typeid(element);
    if (type == typeid(ELEM_CONTACTS)) {
      if (!plain(static_cast<const ELEM_CONTACTS&>(element).Name())) return false;
    } else if (type == typeid(ELEM_COIL)) {
      if (!plain(static_cast<const ELEM_COIL&>(element).Name())) return false;
    } else if (type == typeid(ELEM_RUNG) || IsBlock(type)) {
      if (!Models(static_cast<const ELEM_LIST&>(element))) return false;
    } else if (type != typeid(ELEM_OPEN) && type != typeid(ELEM_SHORT) &&
               type != typeid(ELEM_ONE_SHOT_RISING) && type != typeid(ELEM_ONE_SHOT_FALLING)) {
      return false;
    }
  }
  return true;
}

void LadderEvaluator::RunScan() {
  const bool masterRelay = true;
  for (const auto& rung : program_.items) Series(static_cast<const ELEM_LIST&>(*rung), masterRelay);
}

bool LadderEvaluator::Bit(std::string_view name) const {
  const auto value = bits_.find(Key(name));
  return value != bits_.end() && value->second;
}

void LadderEvaluator::SetBit(std::string_view name, bool value) { bits_[Key(name)] = value; }

bool LadderEvaluator::Series(const ELEM_LIST& list, bool power) {
  for (const auto& item : list.items) power = Evaluate(*item, power);
  return power;
}

bool LadderEvaluator::Parallel(const ELEM_LIST& list, bool power) {
  bool any = false;
  // Every branch runs, even after one is found powered: its coils still write.
  for (const auto& branch : list.items) any = Evaluate(*branch, power) || any;
  return any;
}

bool LadderEvaluator::Evaluate(const ELEM& element, bool power) {
  const std::type_info& type = typeid(element);
  if (type == typeid(ELEM_CONTACTS)) {
    const auto& contacts = static_cast<const ELEM_CONTACTS&>(element);
    return power && (Bit(contacts.Name()) != contacts.Negated());
  }
  if (type == typeid(ELEM_COIL)) return Coil(element, power);
  if (type == typeid(ELEM_OPEN)) return false;
  if (type == typeid(ELEM_SHORT)) return power;
  if (type == typeid(ELEM_ONE_SHOT_RISING)) return OneShot(element, power, true);
  if (type == typeid(ELEM_ONE_SHOT_FALLING)) return OneShot(element, power, false);
  if (type == typeid(ELEM_SERIES)) return Series(static_cast<const ELEM_LIST&>(element), power);
  if (type == typeid(ELEM_PARALLEL)) return Parallel(static_cast<const ELEM_LIST&>(element), power);
  throw UnmodelledElement("the evaluator does not model " + std::string(element.Marker()));
}

bool LadderEvaluator::Coil(const ELEM& element, bool power) {
  const auto& coil = static_cast<const ELEM_COIL&>(element);
  if (coil.Negated()) {
    SetBit(coil.Name(), !power);
  } else if (coil.SetOnly()) {
    if (power) SetBit(coil.Name(), true);
  } else if (coil.ResetOnly()) {
    if (power) SetBit(coil.Name(), false);
  } else {
    SetBit(coil.Name(), power);
  }
  return power;
}

bool LadderEvaluator::OneShot(const ELEM& element, bool power, bool rising) {
  bool& previous = previous_[&element];
  const bool out = rising ? power && !previous : !power && previous;
  previous = power;
  return out;
}
