/*
 * Shows a tree of nodes in a QTreeView and hands out Node handles that may outlive the nodes they
 * name. Nodes::Add creates records in TreeModel; appended ones stay unknown to the view until
 * Publish announces them, from a timer, before a paint, or when a call needs their indexes. The
 * record, not the view, holds text, check and expansion state, and the view's signals write user
 * changes back to it. Removing a node clears its tree pointer, which turns its handles into
 * Nothing. Positions in the node list are put right lazily by Compact.
 */
#include "platform/ctl/TreeView.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/ctl/ImageList.h"
#include "platform/vb/Screen.h"

namespace ctl {
namespace detail {

// Ownership is shared between the model's mAll and the handles; the parent and children pointers
// own nothing. A removed record can live on in a handle, and its model pointer is not cleared, so
// test tree before using the other fields.
struct TreeNodeData {
  TreeView* tree = nullptr;  // nullptr once the node is removed
  TreeModel* model = nullptr;
  QString key;
  QString text;
  QVariant tag;
  int image = 0;
  int selectedImage = 0;
  Qt::CheckState check = Qt::Unchecked;
  bool expanded = false;
  bool queued = false;  // in the model's list of parents with unshown children
  TreeNodeData* parent = nullptr;
  std::vector<TreeNodeData*> children;
  int row = 0;        // position among its siblings
  int published = 0;  // leading children the view knows of
  int index = 0;      // 0-based position among all nodes (valid when compact)
  // The row's size as the delegate measured it, while hintEpoch is the
  // model's (0: to be measured again).
  QSize hint;
  quint32 hintEpoch = 0;
};

// `use` called with a tag's text, without copying a text tag.
template <class F>
auto TagText(const QVariant& tag, F use) {
  // The reference points into the variant, so `use` must not keep it beyond the call.
  if (tag.typeId() == QMetaType::QString) return use(*static_cast<const QString*>(tag.constData()));
  return use(tag.toString());
}

// Node storage in blocks of fixed-size slots: a load of tens of thousands
// of nodes takes a slot per node instead of a heap allocation, and a reload
// reuses the slots of the nodes it replaced. Handles may outlive their tree,
// so every node keeps the pool alive; the blocks go with the last node. All
// on the window thread, as the nodes are.
class NodePool {
 public:
  // Frees raw blocks without destroying nodes. That works because each node's allocator holds the
  // pool, so no node is left when this runs.
  ~NodePool() {
    for (void* b : mBlocks) ::operator delete(b);
  }
  void* Allocate(std::size_t size) {
    // The first request fixes the slot size for the pool's lifetime; any other size goes to the
    // heap.
    if (mSlot == 0) mSlot = size;
    if (size != mSlot) return ::operator new(size);
    if (mFree) {
      Slot* s = mFree;
      mFree = s->next;
      return s;
    }
    // mUsed counts the slots taken from the last block. With no freed slot at hand, the 1025th
    // node opens a second block.
    if (mUsed == kSlotsPerBlock || mBlocks.empty()) {
      mBlocks.push_back(::operator new(mSlot * kSlotsPerBlock));
      mUsed = 0;
    }
    return static_cast<char*>(mBlocks.back()) + mSlot * mUsed++;
  }
  // The size must be the one given to Allocate, since it decides between pool and heap. A freed
  // slot stores the link to the next free one in its own memory.
  void Free(void* p, std::size_t size) {
    if (size != mSlot) return ::operator delete(p);
    auto* s = static_cast<Slot*>(p);
    s->next = mFree;
    mFree = s;
  }

 private:
  struct Slot {
    Slot* next;
  };
  static constexpr std::size_t kSlotsPerBlock = 1024;
  std::size_t mSlot = 0;
  std::size_t mUsed = 0;
  std::vector<void*> mBlocks;
  Slot* mFree = nullptr;
};

// allocate_shared converts this allocator to one for its own combined block of counter and node.
// The converting constructor passes the same pool on, and the copy kept in that block is what
// holds the pool alive.
template <typename T>
struct PoolAllocator {
  using value_type = T;
  explicit PoolAllocator(std::shared_ptr<NodePool> p) : pool(std::move(p)) {}
  template <typename U>
  PoolAllocator(const PoolAllocator<U>& other) : pool(other.pool) {}
  T* allocate(std::size_t n) {
    // Slots lie at multiples of the type's size in memory from plain operator new, which is
    // aligned just up to max_align_t.
    static_assert(alignof(T) <= alignof(std::max_align_t));
    return static_cast<T*>(n == 1 ? pool->Allocate(sizeof(T)) : ::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) {
    // Must split on n exactly as allocate does, or memory would go back to the wrong place.
    n == 1 ? pool->Free(p, sizeof(T)) : ::operator delete(p);
  }
  template <typename U>
  bool operator==(const PoolAllocator<U>& o) const { return pool == o.pool; }
  std::shared_ptr<NodePool> pool;
};

// The model the Qt view shows. It owns the nodes; children are appended
// without model signals and announced in one insert per parent by Publish.
class TreeModel : public QAbstractItemModel {
 public:
  explicit TreeModel(TreeView* tree) : QAbstractItemModel(tree), mTree(tree) {
    // The hidden root looks like a live node, so Publish does not skip it as removed.
    mRoot.tree = tree;
    mRoot.model = this;
    mTimer.setSingleShot(true);
    // A zero interval fires when the event loop is next reached, so a loop that adds many nodes
    // leads to one Publish.
    mTimer.setInterval(0);
    QObject::connect(&mTimer, &QTimer::timeout, this, [this] { Publish(); });
  }

  // ---- Qt model ------------------------------------------------------------
  QModelIndex index(int row, int column, const QModelIndex& parent) const override {
    if (column != 0 || row < 0) return QModelIndex();
    const TreeNodeData* p = parent.isValid() ? Ptr(parent) : &mRoot;
    // The limit is the published count, not the number of children: Qt must not meet rows that no
    // insert signal has announced.
    if (row >= p->published) return QModelIndex();
    return createIndex(row, 0, p->children[row]);
  }
  QModelIndex parent(const QModelIndex& child) const override {
    if (!child.isValid()) return QModelIndex();
    TreeNodeData* p = Ptr(child)->parent;
    // Qt knows the hidden root as the invalid index, so top-level nodes report no parent.
    if (!p || p == &mRoot) return QModelIndex();
    return createIndex(p->row, 0, p);
  }
  int rowCount(const QModelIndex& parent) const override {
    if (parent.column() > 0) return 0;
    const TreeNodeData* p = parent.isValid() ? Ptr(parent) : &mRoot;
    return p->published;
  }
  int columnCount(const QModelIndex&) const override { return 1; }
  QVariant data(const QModelIndex& idx, int role) const override {
    if (!idx.isValid()) return QVariant();
    const TreeNodeData* n = Ptr(idx);
    switch (role) {
      case Qt::DisplayRole:
      case Qt::EditRole:
        return n->text;
      case Qt::DecorationRole:
        return Decoration(n);
      case Qt::CheckStateRole:
        // An empty value makes the delegate draw no box at all.
        if (!mTree->Checkboxes()) return QVariant();
        return n->check;
      default:
        return QVariant();
    }
  }
  // The view comes here when the user toggles a box. Node::SetCheckState bypasses it, so changes
  // from code raise no NodeCheck.
  bool setData(const QModelIndex& idx, const QVariant& value, int role) override {
    if (!idx.isValid() || role != Qt::CheckStateRole || !mTree->Checkboxes()) return false;
    TreeNodeData* n = Ptr(idx);
    n->check = value.toInt() == Qt::Checked ? Qt::Checked : Qt::Unchecked;
    Q_EMIT dataChanged(idx, idx, {Qt::CheckStateRole});
    // Read by the clicked handler, which then leaves out NodeClick for the same mouse click.
    mUserChecked = true;
    Q_EMIT mTree->NodeCheck(HandleOf(n));
    return true;
  }
  Qt::ItemFlags flags(const QModelIndex& idx) const override {
    if (!idx.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (mTree->Checkboxes()) f |= Qt::ItemIsUserCheckable;
    return f;
  }

  // ---- nodes ---------------------------------------------------------------
  static TreeNodeData* Ptr(const QModelIndex& idx) {
    return static_cast<TreeNodeData*>(idx.internalPointer());
  }
  // An invalid result can mean the root or a node the view does not know yet. Code that inserts or
  // removes rows therefore tests Known separately.
  QModelIndex IndexOf(const TreeNodeData* n) const {
    if (!n || n == &mRoot || !Known(n)) return QModelIndex();
    return createIndex(n->row, 0, const_cast<TreeNodeData*>(n));
  }
  // True when the view knows of the node (every ancestor shows it).
  bool Known(const TreeNodeData* n) const {
    // Climbs to the root and fails at the first ancestor whose row lies beyond its parent's
    // published count. A removed node has no parent and fails as well.
    while (n != &mRoot) {
      const TreeNodeData* p = n->parent;
      if (!p || n->row >= p->published) return false;
      n = p;
    }
    return true;
  }
  Node HandleOf(TreeNodeData* n) const {
    // Accepts null, so the result of Find can be passed straight in.
    if (!n || n == &mRoot) return Node();
    // A node's index is right only when the list is compact; after a removal it could point at
    // another node's slot.
    Compact();
    return Node(mAll[n->index]);
  }

  TreeNodeData* Root() { return &mRoot; }

  // Creates and registers a node at `row` below `parent`. The caller must have checked that the
  // key is free, because inserting it here would replace the other node's entry.
  std::shared_ptr<TreeNodeData> NewNode(TreeNodeData* parent, int row, const QString& key) {
    auto n = std::allocate_shared<TreeNodeData>(PoolAllocator<TreeNodeData>(mPool));
    n->tree = mTree;
    n->model = this;
    n->key = key;
    n->parent = parent;
    // Needed before the index is taken, or the new node's number would count removed nodes still
    // in the list.
    Compact();
    n->index = static_cast<int>(mAll.size());
    mAll.push_back(n);
    mTags.push_back(0);
    // Nodes without a key are left out of the lookup, so any number of them can exist.
    if (!key.isEmpty()) mByKey.insert(key, n.get());
    ++mCount;
    mByTagValid = false;
    auto& c = parent->children;
    if (row >= static_cast<int>(c.size())) {
      // Appended: shown with the next Publish.
      n->row = static_cast<int>(c.size());
      c.push_back(n.get());
      // The flag keeps a parent in the queue once, however many children are appended.
      if (!parent->queued) {
        parent->queued = true;
        mQueue.push_back(parent);
      }
      if (!mTimer.isActive()) mTimer.start();
    } else {
      // Appended siblings must be announced first. If the view knew 2 of 5 children, an insert at
      // row 3 would lie beyond the end of what it knows.
      Publish();
      const bool known = parent == &mRoot || Known(parent);
      if (known) beginInsertRows(IndexOf(parent), row, row);
      c.insert(c.begin() + row, n.get());
      // Rows are renumbered before endInsertRows, because the view asks for indexes and parents as
      // soon as that signal arrives.
      for (int i = row; i < static_cast<int>(c.size()); ++i) c[i]->row = i;
      if (known) {
        ++parent->published;
        endInsertRows();
      }
    }
    return n;
  }

  // Announces every appended child to the view: one insert per parent the
  // view knows of, carrying the whole subtrees below the new rows.
  void Publish() {
    mTimer.stop();
    if (mQueue.empty()) return;
    std::vector<TreeNodeData*> queue;
    // Swapped out first, since slots that run on the insert signals may append nodes and so extend
    // mQueue.
    queue.swap(mQueue);
    for (TreeNodeData* p : queue) {
      p->queued = false;
      if (!p->tree) continue;
      const int size = static_cast<int>(p->children.size());
      // When A is added to the root and B to A, the root's insert already carries B, so A has
      // nothing left to announce. A parent still unknown is left to the insert of an ancestor.
      if (p->published >= size || (p != &mRoot && !Known(p))) continue;
      const int first = p->published;
      beginInsertRows(IndexOf(p), first, size - 1);
      // Counts below the new rows are set inside the insert bracket, so that the view finds the
      // whole subtree when the insert ends.
      for (int i = first; i < size; ++i) PublishSubtree(p->children[i]);
      p->published = size;
      endInsertRows();
    }
    std::vector<TreeNodeData*> expand;
    // Expansion needs a valid index, so it follows the inserts. The list is swapped out because
    // ApplyExpanded puts a node that is still unknown back on it.
    expand.swap(mPendingExpand);
    for (TreeNodeData* n : expand)
      if (n->tree && n->expanded) ApplyExpanded(n);
  }

  // Passes the recorded state to the view, or queues the node until Publish has made it known.
  void ApplyExpanded(TreeNodeData* n) {
    const QModelIndex idx = IndexOf(n);
    if (!idx.isValid()) {
      mPendingExpand.push_back(n);
      return;
    }
    mTree->mView->setExpanded(idx, n->expanded);
  }

  // Takes out the node with its whole subtree. The records stay in mAll until the next Compact,
  // which keeps `n` valid throughout.
  void Remove(TreeNodeData* n) {
    Publish();
    TreeNodeData* p = n->parent;
    const bool known = p == &mRoot || Known(p);
    // After Publish a parent the view knows of shows all its children.
    if (known) beginRemoveRows(IndexOf(p), n->row, n->row);
    auto& c = p->children;
    c.erase(c.begin() + n->row);
    for (int i = n->row; i < static_cast<int>(c.size()); ++i) c[i]->row = i;
    if (known) {
      --p->published;
      // Done inside the remove bracket, after the child list, rows and count already describe the
      // tree without the node.
      Kill(n);
      endRemoveRows();
    } else {
      Kill(n);
    }
    // The list is not closed up here, so a run of removals costs one pass at the next access by
    // position.
    mCompact = false;
    mByTagValid = false;
  }

  void Clear() {
    beginResetModel();
    // Records held by outside handles survive this, so they are cut off one by one and read as
    // Nothing from then on.
    for (auto& n : mAll) {
      n->tree = nullptr;
      n->parent = nullptr;
      n->children.clear();
    }
    mAll.clear();
    mTags.clear();
    mByKey.clear();
    // One empty bucket keeps the mask in ByTag valid: size 1 gives mask 0, which finds the end
    // marker -1.
    mTagHeads.assign(1, -1);
    mTagNext.clear();
    mByTagValid = true;
    // A timer still running does no harm, because Publish returns at once on an empty queue.
    mQueue.clear();
    mPendingExpand.clear();
    mRoot.children.clear();
    mRoot.published = 0;
    mRoot.queued = false;
    mCount = 0;
    mCompact = true;
    endResetModel();
  }

  int Count() const { return mCount; }
  Node ItemAt(int index) const {
    if (index < 1 || index > mCount) return Node();
    Compact();
    return Node(mAll[index - 1]);
  }
  TreeNodeData* Find(const QString& key) const { return mByKey.value(key, nullptr); }
  // Nodes by tag text, in order of addition; the index is made again after
  // any change of nodes or tags: each node in a chain by the hash of its
  // tag's text (taken when the tag was set, while the text was at hand), in
  // two arrays, so that making it neither allocates nor reads a node.
  QList<Node> ByTag(const QString& tag) const {
    Compact();
    if (!mByTagValid) {
      const int n = static_cast<int>(mAll.size());
      // A power of two, so that a mask picks the bucket, and at least twice the node count to keep
      // chains short: 10 nodes get 32 buckets.
      int buckets = 16;
      while (buckets < 2 * n) buckets *= 2;
      mTagHeads.assign(static_cast<size_t>(buckets), -1);
      mTagNext.assign(static_cast<size_t>(n), -1);
      // From the last node, so that each chain runs in order of addition.
      for (int i = n - 1; i >= 0; --i) {
        const size_t h = mTags[static_cast<size_t>(i)];
        // Nodes without a tag join no chain.
        if (h == 0) continue;
        int& head = mTagHeads[h & static_cast<size_t>(buckets - 1)];
        mTagNext[static_cast<size_t>(i)] = head;
        head = i;
      }
      mByTagValid = true;
    }
    QList<Node> out;
    const size_t h = TagHash(tag);
    for (int i = mTagHeads[h & (mTagHeads.size() - 1)]; i >= 0; i = mTagNext[static_cast<size_t>(i)]) {
      const std::shared_ptr<TreeNodeData>& node = mAll[static_cast<size_t>(i)];
      // The stored hash is compared first, so that few texts are read. The text comparison still
      // decides, because different tags can share a hash.
      if (mTags[static_cast<size_t>(i)] == h && node->tree &&
          TagText(node->tag, [&](const QString& text) { return text == tag; }))
        out.push_back(Node(node));
    }
    return out;
  }
  void TagChanged(TreeNodeData* n) {
    // mTags is addressed by the node's index, which must be right first.
    Compact();
    mTags[static_cast<size_t>(n->index)] =
        n->tag.isNull() ? 0 : TagText(n->tag, [](const QString& text) { return TagHash(text); });
    mByTagValid = false;
  }
  // The caller checks that the new key is free; an empty one just takes the node out of the
  // lookup.
  void Rekey(TreeNodeData* n, const QString& key) {
    if (!n->key.isEmpty()) mByKey.remove(n->key);
    n->key = key;
    if (!key.isEmpty()) mByKey.insert(key, n);
  }
  int IndexNumber(const TreeNodeData* n) const {
    Compact();
    return n->index + 1;
  }
  // Every row's measured size is stale (font, style, images or check boxes
  // changed).
  void ForgetHints() {
    // Skips 0 on wrap-around, since 0 in a node means that it has to be measured.
    if (++mHintEpoch == 0) mHintEpoch = 1;
  }
  quint32 HintEpoch() const { return mHintEpoch; }

  // A structural change (text or image) can alter the row's size, so the hint is dropped and the
  // view told. Otherwise a repaint is enough.
  void Changed(TreeNodeData* n, bool structural) {
    // Comes before the index test, so a node not yet shown is measured afresh too.
    if (structural) n->hintEpoch = 0;
    const QModelIndex idx = IndexOf(n);
    if (!idx.isValid()) return;
    if (structural) Q_EMIT dataChanged(idx, idx);
    else mTree->mView->viewport()->update();
  }
  // Reading clears the flag, so one toggled box suppresses at most one click.
  bool TakeUserChecked() {
    const bool b = mUserChecked;
    mUserChecked = false;
    return b;
  }

 private:
  // Sends no signals; call it only between the begin and end of an insert that covers an ancestor.
  void PublishSubtree(TreeNodeData* n) {
    n->published = static_cast<int>(n->children.size());
    for (TreeNodeData* c : n->children) PublishSubtree(c);
  }
  // Works on the subtree from the leaves up. The children pointers stay usable meanwhile because
  // mAll still holds the records, and each key is free again at once.
  void Kill(TreeNodeData* n) {
    for (TreeNodeData* c : n->children) Kill(c);
    if (!n->key.isEmpty()) mByKey.remove(n->key);
    n->children.clear();
    n->parent = nullptr;
    n->tree = nullptr;
    --mCount;
  }
  // Closes the gaps left by removed nodes and keeps the order of addition. After B is removed from
  // A, B, C, node C moves from index 2 to 1. mTags moves in step, as both lists share the index.
  void Compact() const {
    if (mCompact) return;
    size_t kept = 0;
    for (size_t i = 0; i < mAll.size(); ++i) {
      if (!mAll[i]->tree) continue;
      mAll[kept] = std::move(mAll[i]);
      mTags[kept] = mTags[i];
      mAll[kept]->index = static_cast<int>(kept);
      ++kept;
    }
    mAll.resize(kept);
    mTags.resize(kept);
    mCompact = true;
  }
  // A tag text's hash, never 0 (0: no tag).
  static size_t TagHash(const QString& text) { return qHash(text) | 1; }
  QVariant Decoration(const TreeNodeData* n) const {
    ImageList* list = mTree->ImageList();
    if (!list || n->image <= 0) return QVariant();
    QIcon icon = list->Icon(n->image);
    // Puts both pictures into one icon, so that the delegate picks the right one by the row's
    // selection state.
    if (n->selectedImage > 0 && n->selectedImage != n->image) {
      const QIcon sel = list->Icon(n->selectedImage);
      const QSize size = list->ImageSize().isEmpty() ? QSize(16, 16) : list->ImageSize();
      QIcon both;
      both.addPixmap(icon.pixmap(size), QIcon::Normal);
      both.addPixmap(sel.pixmap(size), QIcon::Selected);
      return both;
    }
    return icon;
  }

  TreeView* mTree;
  quint32 mHintEpoch = 1;
  std::shared_ptr<NodePool> mPool = std::make_shared<NodePool>();
  TreeNodeData mRoot;
  mutable std::vector<std::shared_ptr<TreeNodeData>> mAll;  // in order of addition
  mutable std::vector<size_t> mTags;  // by node as mAll: its tag's TagHash, 0 without one
  mutable bool mCompact = true;  // mAll holds no removed node and indices are right
  int mCount = 0;
  QHash<QString, TreeNodeData*> mByKey;
  // The tag index (see ByTag): the first node of each bucket, the next node
  // of each node's chain.
  mutable std::vector<int> mTagHeads = std::vector<int>(1, -1);
  mutable std::vector<int> mTagNext;
  mutable bool mByTagValid = true;
  std::vector<TreeNodeData*> mQueue;
  std::vector<TreeNodeData*> mPendingExpand;
  QTimer mTimer;
  bool mUserChecked = false;
};

// The view's delegate, measuring each row once: the column is as wide as
// its widest label (ResizeToContents), and the header measures up to a
// thousand rows on every expansion, so a label is laid out again only when
// its node or the tree's look changed.
class HintCache : public QStyledItemDelegate {
 public:
  HintCache(TreeModel* model, QObject* parent) : QStyledItemDelegate(parent), mModel(model) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& idx) const override {
    TreeNodeData* n = idx.isValid() ? TreeModel::Ptr(idx) : nullptr;
    // The model's epoch is never 0, so a node marked 0 cannot match and is measured again.
    if (n && n->hintEpoch == mModel->HintEpoch()) return n->hint;
    const QSize size = QStyledItemDelegate::sizeHint(option, idx);
    if (n) {
      n->hint = size;
      n->hintEpoch = mModel->HintEpoch();
    }
    return size;
  }

 private:
  TreeModel* mModel;
};

}  // namespace detail

using detail::TreeNodeData;

namespace {
// The model is deleted with its tree, so callers test IsNothing first.
detail::TreeModel* ModelOf(const TreeNodeData* d) { return d->model; }
}  // namespace

// ---- Node -------------------------------------------------------------------

bool Node::IsNothing() const { return !d || !d->tree; }

QString Node::Key() const { return IsNothing() ? QString() : d->key; }

bool Node::SetKey(const QString& key) const {
  if (IsNothing()) return false;
  // Setting the node's own key again succeeds, which the duplicate test below would refuse.
  if (key == d->key) return true;
  if (!key.isEmpty() && ModelOf(d.get())->Find(key)) return false;
  ModelOf(d.get())->Rekey(d.get(), key);
  return true;
}

QString Node::Text() const { return IsNothing() ? QString() : d->text; }

void Node::SetText(const QString& text) const {
  if (IsNothing()) return;
  d->text = text;
  ModelOf(d.get())->Changed(d.get(), true);
}

QVariant Node::Tag() const { return IsNothing() ? QVariant() : d->tag; }
void Node::SetTag(const QVariant& tag) const {
  if (IsNothing()) return;
  d->tag = tag;
  // Follows the assignment, because TagChanged hashes the stored tag.
  ModelOf(d.get())->TagChanged(d.get());
}

int Node::Image() const { return IsNothing() ? 0 : d->image; }
void Node::SetImage(int index) const {
  if (IsNothing()) return;
  d->image = index;
  ModelOf(d.get())->Changed(d.get(), true);
}
int Node::SelectedImage() const { return IsNothing() ? 0 : d->selectedImage; }
void Node::SetSelectedImage(int index) const {
  if (IsNothing()) return;
  d->selectedImage = index;
  ModelOf(d.get())->Changed(d.get(), true);
}

bool Node::Checked() const { return !IsNothing() && d->check == Qt::Checked; }
void Node::SetChecked(bool checked) const { SetCheckState(checked ? Qt::Checked : Qt::Unchecked); }

Qt::CheckState Node::CheckState() const { return IsNothing() ? Qt::Unchecked : d->check; }
void Node::SetCheckState(Qt::CheckState state) const {
  if (IsNothing() || d->check == state) return;
  d->check = state;
  ModelOf(d.get())->Changed(d.get(), false);
}

bool Node::Expanded() const { return !IsNothing() && d->expanded; }
void Node::SetExpanded(bool expanded) const {
  if (IsNothing() || d->expanded == expanded) return;
  // Recorded even when the view does not know the node yet; ApplyExpanded then catches up later.
  d->expanded = expanded;
  ModelOf(d.get())->ApplyExpanded(d.get());
}

bool Node::Selected() const { return !IsNothing() && d->tree->SelectedItem() == *this; }
// Deselecting a node that is not selected leaves the selection of another one alone.
void Node::SetSelected(bool selected) const {
  if (IsNothing()) return;
  if (selected) d->tree->SetSelectedItem(*this);
  else if (Selected()) d->tree->SetSelectedItem(Node());
}

Node Node::Parent() const {
  if (IsNothing() || d->parent == ModelOf(d.get())->Root()) return Node();
  return ModelOf(d.get())->HandleOf(d->parent);
}

Node Node::Child() const {
  if (IsNothing() || d->children.empty()) return Node();
  return ModelOf(d.get())->HandleOf(d->children.front());
}

Node Node::Next() const {
  if (IsNothing()) return Node();
  // A live node has a parent pointer even at top level, where it is the hidden root.
  const auto& c = d->parent->children;
  if (d->row + 1 >= static_cast<int>(c.size())) return Node();
  return ModelOf(d.get())->HandleOf(c[d->row + 1]);
}

Node Node::Previous() const {
  if (IsNothing() || d->row == 0) return Node();
  return ModelOf(d.get())->HandleOf(d->parent->children[d->row - 1]);
}

Node Node::FirstSibling() const {
  if (IsNothing()) return Node();
  return ModelOf(d.get())->HandleOf(d->parent->children.front());
}

Node Node::LastSibling() const {
  if (IsNothing()) return Node();
  return ModelOf(d.get())->HandleOf(d->parent->children.back());
}

Node Node::Root() const {
  if (IsNothing()) return Node();
  TreeNodeData* n = d.get();
  TreeNodeData* root = ModelOf(n)->Root();
  while (n->parent != root) n = n->parent;
  return ModelOf(n)->HandleOf(n);
}

// Counts direct children, including those not yet shown.
int Node::Children() const { return IsNothing() ? 0 : static_cast<int>(d->children.size()); }

int Node::Index() const { return IsNothing() ? 0 : ModelOf(d.get())->IndexNumber(d.get()); }

QString Node::FullPath() const {
  if (IsNothing()) return QString();
  QStringList parts;
  TreeNodeData* root = ModelOf(d.get())->Root();
  // Climbs from the node and prepends, so the path starts at the top-level text.
  for (TreeNodeData* n = d.get(); n && n != root; n = n->parent) parts.prepend(n->text);
  return parts.join(d->tree->PathSeparator());
}

void Node::EnsureVisible() const {
  if (IsNothing()) return;
  TreeView* tree = d->tree;
  // The rows must be known before ancestors can be expanded and an index asked for. Slots on
  // Expand may add nodes, hence the second call before scrolling.
  tree->Refresh();
  for (Node p = Parent(); p; p = p.Parent()) p.SetExpanded(true);
  tree->Refresh();
  tree->mView->scrollTo(tree->mModel->IndexOf(d.get()));
}

TreeView* Node::Owner() const { return IsNothing() ? nullptr : d->tree; }

// ---- Nodes ------------------------------------------------------------------

Node Nodes::Add(const QString& relativeKey, int relationship, const QString& key,
                const QString& text, int image, int selectedImage) {
  if (relativeKey.isEmpty()) return Add(Node(), relationship, key, text, image, selectedImage);
  TreeNodeData* rel = mTree->mModel->Find(relativeKey);
  // An unknown relative key adds nothing, while an empty one means no relative at all.
  if (!rel) return Node();
  return Add(mTree->mModel->HandleOf(rel), relationship, key, text, image, selectedImage);
}

// Returns Nothing and adds nothing when the key is taken, the relationship is out of range, or the
// relative was removed or belongs to another tree.
Node Nodes::Add(const Node& relative, int relationship, const QString& key, const QString& text,
                int image, int selectedImage) {
  detail::TreeModel* m = mTree->mModel;
  if (!key.isEmpty() && m->Find(key)) return Node();
  if (relationship < tvwFirst || relationship > tvwChild) return Node();
  TreeNodeData* parent = m->Root();
  int row = static_cast<int>(parent->children.size());
  // A default-constructed handle has no record and means top level. A handle whose node was
  // removed still has one and is refused inside.
  if (relative.d) {
    if (relative.IsNothing() || relative.d->tree != mTree) return Node();
    TreeNodeData* rel = relative.d.get();
    switch (relationship) {
      case tvwChild:
        parent = rel;
        row = static_cast<int>(rel->children.size());
        break;
      case tvwFirst:
        parent = rel->parent;
        row = 0;
        break;
      case tvwLast:
        parent = rel->parent;
        row = static_cast<int>(parent->children.size());
        break;
      case tvwNext:
        parent = rel->parent;
        // After a relative at row 2 the new row is 3; when that equals the child count, NewNode
        // treats it as an append.
        row = rel->row + 1;
        break;
      case tvwPrevious:
        parent = rel->parent;
        // Takes the relative's row and pushes the relative one down.
        row = rel->row;
        break;
    }
  } else if (relationship == tvwFirst) {
    row = 0;
  }
  auto n = m->NewNode(parent, row, key);
  n->text = text;
  n->image = image;
  n->selectedImage = selectedImage;
  return Node(n);
}

int Nodes::Count() const { return mTree->mModel->Count(); }

Node Nodes::Item(int index) const { return mTree->mModel->ItemAt(index); }

Node Nodes::Item(const QString& key) const {
  return mTree->mModel->HandleOf(mTree->mModel->Find(key));
}

bool Nodes::Exists(const QString& key) const { return mTree->mModel->Find(key) != nullptr; }

QList<Node> Nodes::ItemsByTag(const QString& tag) const { return mTree->mModel->ByTag(tag); }

bool Nodes::Remove(int index) { return Remove(Item(index)); }
bool Nodes::Remove(const QString& key) { return Remove(Item(key)); }

bool Nodes::Remove(const Node& node) {
  // Handles from another tree are refused, since this model does not hold their nodes.
  if (node.IsNothing() || node.d->tree != mTree) return false;
  mTree->mModel->Remove(node.d.get());
  return true;
}

void Nodes::Clear() { mTree->mModel->Clear(); }

// ---- TreeView ---------------------------------------------------------------

TreeView::TreeView(QWidget* parent)
    : QWidget(parent), mNodes(this), mModel(nullptr), mView(new QTreeView(this)) {
  mModel = new detail::TreeModel(this);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(mView);
  mView->setHeaderHidden(true);
  // Lets the view take one row's height for all instead of measuring each.
  mView->setUniformRowHeights(true);
  mView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  mView->setSelectionMode(QAbstractItemView::SingleSelection);
  mView->setModel(mModel);
  // Labels are never cut: the column is as wide as the widest label shown,
  // and a narrow tree scrolls sideways.
  mView->setTextElideMode(Qt::ElideNone);
  mView->header()->setStretchLastSection(false);
  mView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  mView->setItemDelegate(new detail::HintCache(mModel, mView));
  // Icon size is part of a row's measured size.
  connect(mView, &QAbstractItemView::iconSizeChanged, this, [this] { mModel->ForgetHints(); });
  mView->installEventFilter(this);
  // Paint and mouse events go to the viewport, font and style changes to the view, so both are
  // watched.
  mView->viewport()->installEventFilter(this);
  setFocusProxy(mView);

  connect(mView, &QTreeView::clicked, this, [this](const QModelIndex& idx) {
    if (mModel->TakeUserChecked()) return;  // the click went to the check box
    Q_EMIT NodeClick(mModel->HandleOf(detail::TreeModel::Ptr(idx)));
  });
  // A box toggled from the keyboard sets the flag without a click. Clearing it on each press keeps
  // it from swallowing the next NodeClick.
  connect(mView, &QTreeView::pressed, this, [this](const QModelIndex&) { mModel->TakeUserChecked(); });
  connect(mView, &QTreeView::expanded, this, [this](const QModelIndex& idx) {
    TreeNodeData* n = detail::TreeModel::Ptr(idx);
    // Keeps the record in step with what the user does in the view. Expanding from code arrives
    // here too and raises Expand as well.
    n->expanded = true;
    Q_EMIT Expand(mModel->HandleOf(n));
  });
  connect(mView, &QTreeView::collapsed, this, [this](const QModelIndex& idx) {
    TreeNodeData* n = detail::TreeModel::Ptr(idx);
    n->expanded = false;
    Q_EMIT Collapse(mModel->HandleOf(n));
  });
}

TreeView::~TreeView() {
  // Handles may outlive the tree: they become Nothing.
  mView->setModel(nullptr);
  mModel->Clear();
}

Node TreeView::SelectedItem() const {
  const QModelIndex idx = mView->selectionModel()->currentIndex();
  // The current row can be deselected, so being current is not enough.
  if (!idx.isValid() || !mView->selectionModel()->isSelected(idx)) return Node();
  return mModel->HandleOf(detail::TreeModel::Ptr(idx));
}

void TreeView::SetSelectedItem(const Node& node) {
  if (node.IsNothing() || node.d->tree != this) {
    mView->selectionModel()->clear();
    return;
  }
  // A node not yet announced has no valid index to select.
  Refresh();
  mView->selectionModel()->setCurrentIndex(mModel->IndexOf(node.d.get()),
                                           QItemSelectionModel::ClearAndSelect);
}

void TreeView::SetCheckboxes(bool on) {
  if (mCheckboxes == on) return;
  mCheckboxes = on;
  // The check box takes part in the row's width.
  mModel->ForgetHints();
  mModel->Publish();
  // Flags and check states of every row change: let the view ask again.
  Q_EMIT mModel->layoutAboutToBeChanged();
  Q_EMIT mModel->layoutChanged();
  mView->viewport()->update();
}

ImageList* TreeView::ImageList() const { return mImages; }

void TreeView::SetImageList(ctl::ImageList* list) {
  // Ends both connections to the old list, so that its later changes or destruction no longer
  // touch this tree.
  if (mImages) disconnect(mImages, nullptr, this, nullptr);
  mImages = list;
  mModel->ForgetHints();
  if (list) {
    connect(list, &ctl::ImageList::Changed, this, [this] {
      mModel->ForgetHints();
      mView->viewport()->update();
    });
    // The list is not owned here and may go first; the pointer must not outlive it.
    connect(list, &QObject::destroyed, this, [this] {
      mImages = nullptr;
      mModel->ForgetHints();
    });
    if (!list->ImageSize().isEmpty()) mView->setIconSize(list->ImageSize());
  }
  mView->viewport()->update();
}

double TreeView::Indentation() const { return mView->indentation() * vb::Screen::TwipsPerPixelX(); }

void TreeView::SetIndentation(double twips) {
  // At 15 twips per pixel, 300 twips give 20 pixels; negative widths become 0.
  mView->setIndentation(qMax(0, qRound(twips / vb::Screen::TwipsPerPixelX())));
}

Node TreeView::HitTest(const QPoint& pos) const {
  Refresh();
  // `pos` is in this widget's coordinates. A point that hits no row gives Nothing.
  const QModelIndex idx = mView->indexAt(mView->viewport()->mapFrom(this, pos));
  return idx.isValid() ? mModel->HandleOf(detail::TreeModel::Ptr(idx)) : Node();
}

void TreeView::Refresh() const { mModel->Publish(); }

bool TreeView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mView) {
    const QEvent::Type t = event->type();
    if (t == QEvent::FontChange || t == QEvent::StyleChange || t == QEvent::Polish ||
        t == QEvent::LayoutDirectionChange)
      mModel->ForgetHints();
  } else if (watched == mView->viewport()) {
    if (event->type() == QEvent::Paint) {
      // Runs before the view handles the paint, so rows added since the last event round appear in
      // this very paint.
      Refresh();
    } else if (event->type() == QEvent::MouseButtonDblClick) {
      Q_EMIT DblClick();
    }
  }
  // The events are watched, not consumed, so the view still handles them.
  return QWidget::eventFilter(watched, event);
}

}  // namespace ctl
