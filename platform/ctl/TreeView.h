#pragma once
// The tree view: nodes with a key, text, images, tag and check state under a
// parent, reached by key in constant time and by 1-based position in order of
// addition. Nodes added at the end of a level are shown in batches (the view
// learns of them when events run or before it paints), so loading tens of
// thousands of nodes does not relayout or repaint per node.

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <memory>

class QTreeView;

namespace ctl {

class ImageList;
class TreeView;

// Relationship of a new node to its relative node.
enum TreeRelationship : int {
  tvwFirst = 0,     // first sibling of the relative
  tvwLast = 1,      // last sibling of the relative
  tvwNext = 2,      // right after the relative
  tvwPrevious = 3,  // right before the relative
  tvwChild = 4,     // last child of the relative
};

namespace detail {
struct TreeNodeData;
class TreeModel;
}  // namespace detail

// A handle on a node. A default-constructed Node, or the handle of a node that
// was removed, is Nothing: its getters give empty values and its setters do
// nothing. Setters are const: they change the node, not the handle.
class Node {
 public:
  Node() = default;
  bool IsNothing() const;
  explicit operator bool() const { return !IsNothing(); }
  bool operator==(const Node& other) const { return d == other.d; }
  bool operator!=(const Node& other) const { return d != other.d; }

  QString Key() const;
  // Gives the node another key; false when another node has it.
  bool SetKey(const QString& key) const;
  QString Text() const;
  void SetText(const QString& text) const;
  QVariant Tag() const;
  void SetTag(const QVariant& tag) const;
  // 1-based indices in the tree's image list; 0 for none. The selected image
  // is shown while the node is selected (0: the normal image).
  int Image() const;
  void SetImage(int index) const;
  int SelectedImage() const;
  void SetSelectedImage(int index) const;

  // Setting Checked from code raises no NodeCheck.
  bool Checked() const;
  void SetChecked(bool checked) const;
  // The box as shown: checked, unchecked, or partly checked for a node some
  // of whose descendants are checked and others not (Checked is false
  // then). The user's click on a box gives checked or unchecked only.
  Qt::CheckState CheckState() const;
  void SetCheckState(Qt::CheckState state) const;
  bool Expanded() const;
  void SetExpanded(bool expanded) const;
  bool Selected() const;
  // Selecting makes the node the tree's selected item.
  void SetSelected(bool selected) const;

  Node Parent() const;        // Nothing for a root node
  Node Child() const;         // first child
  Node Next() const;          // next sibling
  Node Previous() const;      // previous sibling
  Node FirstSibling() const;
  Node LastSibling() const;
  Node Root() const;          // the top ancestor (the node itself at the root)
  int Children() const;       // number of children
  // 1-based position among all nodes of the tree, in order of addition.
  int Index() const;
  // Texts from the root down, joined by the tree's path separator.
  QString FullPath() const;
  // Expands the ancestors and scrolls the node into view.
  void EnsureVisible() const;
  ctl::TreeView* Owner() const;

 private:
  friend class Nodes;
  friend class TreeView;
  friend class detail::TreeModel;
  explicit Node(std::shared_ptr<detail::TreeNodeData> data) : d(std::move(data)) {}
  std::shared_ptr<detail::TreeNodeData> d;
};

// The nodes of a tree, Nodes in VB terms.
class Nodes {
 public:
  // Adds a node in `relationship` to the node with key `relativeKey` (an empty
  // key: a new root node at the end). The key may be empty (a node without
  // key); text and images as for Node. Returns Nothing, and adds nothing,
  // where VB raises an error: the key is another node's key, the relative
  // does not exist, or the relationship is not one of TreeRelationship.
  Node Add(const QString& relativeKey = QString(), int relationship = tvwLast,
           const QString& key = QString(), const QString& text = QString(), int image = 0,
           int selectedImage = 0);
  Node Add(const Node& relative, int relationship, const QString& key = QString(),
           const QString& text = QString(), int image = 0, int selectedImage = 0);

  int Count() const;
  // By 1-based position (Nothing outside 1..Count) or by key (Nothing when no
  // node has it); constant time.
  Node Item(int index) const;
  Node Item(const QString& key) const;
  Node operator()(int index) const { return Item(index); }
  Node operator()(const QString& key) const { return Item(key); }
  bool Exists(const QString& key) const;
  // The nodes whose tag, as text, is `tag`, in order of addition (empty when
  // none). Looked up in an index that is built on first use after a change,
  // so finding the node of an id never walks the tree.
  QList<Node> ItemsByTag(const QString& tag) const;

  // Removes a node with all its descendants; false when there is none.
  bool Remove(int index);
  bool Remove(const QString& key);
  bool Remove(const Node& node);
  void Clear();

 private:
  friend class TreeView;
  explicit Nodes(TreeView* tree) : mTree(tree) {}
  TreeView* mTree;
};

class TreeView : public QWidget {
  Q_OBJECT
 public:
  explicit TreeView(QWidget* parent = nullptr);
  ~TreeView() override;

  ctl::Nodes& Nodes() { return mNodes; }
  const ctl::Nodes& Nodes() const { return mNodes; }

  // The selected node; Nothing when none.
  Node SelectedItem() const;
  void SetSelectedItem(const Node& node);

  // Check boxes on every node (off by default).
  bool Checkboxes() const { return mCheckboxes; }
  void SetCheckboxes(bool on);

  // Pictures for the nodes' 1-based Image and SelectedImage; not owned.
  ctl::ImageList* ImageList() const;
  void SetImageList(ctl::ImageList* list);

  // Separator of FullPath, "\" by default.
  QString PathSeparator() const { return mPathSeparator; }
  void SetPathSeparator(const QString& s) { mPathSeparator = s; }
  // Indentation of a level in twips.
  double Indentation() const;
  void SetIndentation(double twips);

  // The node at a point of the widget (Nothing when none), as HitTest.
  Node HitTest(const QPoint& pos) const;

  // Shows the nodes added since the view last learned of them. Runs on its
  // own when events are processed and before the tree paints; callers need
  // it only to drive the Qt view directly.
  void Refresh() const;
  // The Qt view, for layouts and tests.
  QTreeView* View() const { return mView; }

 Q_SIGNALS:
  // The user clicked a node.
  void NodeClick(ctl::Node node);
  // The user changed the check box of a node.
  void NodeCheck(ctl::Node node);
  void DblClick();
  void Expand(ctl::Node node);
  void Collapse(ctl::Node node);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class Node;
  friend class ctl::Nodes;
  friend class detail::TreeModel;
  ctl::Nodes mNodes;
  detail::TreeModel* mModel;
  QTreeView* mView;
  QPointer<ctl::ImageList> mImages;
  bool mCheckboxes = false;
  QString mPathSeparator = QStringLiteral("\\");
};

}  // namespace ctl
