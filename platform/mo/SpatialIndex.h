#pragma once
// The spatial index of a layer's records: a packed R-tree (the boxes in
// the order of their centres along a Hilbert curve) over the records'
// bounding boxes, with the records changed or
// added since it was packed kept in a side list. A search walks the tree,
// skips the packed boxes of changed records and tests the side list against
// their current boxes, so an edit costs nothing here until the side list
// grows past an eighth of the packed records and the owner packs again.
//
// Results are record numbers in no particular order; the owner sorts them
// and filters deleted records.

#include <functional>
#include <vector>

namespace mo {

class SpatialIndex {
 public:
  struct Box {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    bool Meets(const Box& o) const {  // touching edges meet
      return xmin <= o.xmax && o.xmin <= xmax && ymin <= o.ymax && o.ymin <= ymax;
    }
  };
  struct Entry {
    Box box;
    int id = 0;
  };
  // The current box of a record of the side list; false when it has none
  // (a null shape, a deleted record).
  using BoxOf = std::function<bool(int id, Box* box)>;

  bool IsBuilt() const { return mBuilt; }
  // Packs the entries; the side list is emptied.
  void Build(std::vector<Entry> entries);
  void Clear();
  // Record `id` changed its box or was added since the build.
  void Touch(int id);
  // The side list has grown past an eighth of the packed records.
  bool NeedsRebuild() const;

  // Ids whose boxes meet `q`: packed ones not touched since, and those of
  // the side list whose current box (from `current`) meets it.
  void Query(const Box& q, const BoxOf& current, std::vector<int>* out) const;

 private:
  struct Node {
    Box box;
    int first = 0;  // first child in the level below (or entry, for leaves)
    int count = 0;
  };
  static constexpr int kFanout = 16;

  static void Order(std::vector<Entry>& entries);
  template <class T>
  static std::vector<Node> Pack(const std::vector<T>& items);

  bool mBuilt = false;
  std::vector<Entry> mEntries;            // in leaf order
  std::vector<std::vector<Node>> mLevels;  // [0] leaves ... back() the root level
  std::vector<char> mTouched;             // by id
  std::vector<int> mSide;
};

}  // namespace mo
