#pragma once

// One synchronisation of a timeline item with the engine: takes each value
// that differs and remembers whether anything changed.
class ChunkSync {
 public:
  template <typename T, typename U>
  void take(T& field, const U& value) {
    if (field == value)
      return;
    field = value;
    changed_ = true;
  }
  bool changed() const { return changed_; }

 private:
  bool changed_ = false;
};
