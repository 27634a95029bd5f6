#include "elements/elem.h"

Children::~Children() {
  // A loop, not a chain of destructors: a list may hold a million children.
  for (ELEM* item = first_; item != nullptr;) {
    ELEM* const next = item->nextSibling_;
    delete item;
    item = next;
  }
}

ELEM* Children::operator[](size_t index) const {
  ELEM* item = first_;
  for (; index > 0 && item != nullptr; --index) item = item->nextSibling_;
  return item;
}
