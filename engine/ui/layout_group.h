// Rows and columns: a layout group places its active child rectangles one after another,
// with padding, spacing and an alignment of the whole run. Children keep their own sizes
// unless the group is told to control and expand them. Runs after every component's update
// (late update), or on demand with set_layout().
#pragma once

#include "engine/core/component.h"
#include "engine/ui/text_layout.h"

namespace sprout::engine {

struct RectOffset {
  float left = 0;
  float right = 0;
  float top = 0;
  float bottom = 0;
};

class HorizontalOrVerticalLayoutGroup : public Component {
 public:
  const char* type_name() const override { return vertical_ ? "VerticalLayoutGroup" : "HorizontalLayoutGroup"; }

  RectOffset padding() const { return padding_; }
  void set_padding(RectOffset p) { padding_ = p; }
  float spacing() const { return spacing_; }
  void set_spacing(float s) { spacing_ = s; }
  TextAnchor child_alignment() const { return alignment_; }
  void set_child_alignment(TextAnchor a) { alignment_ = a; }
  bool reverse_arrangement() const { return reverse_; }
  void set_reverse_arrangement(bool on) { reverse_ = on; }
  // With control on, force expand sizes children to share the inner length (main axis) or
  // fill it (cross axis).
  bool child_control_width() const { return control_[0]; }
  void set_child_control_width(bool on) { control_[0] = on; }
  bool child_control_height() const { return control_[1]; }
  void set_child_control_height(bool on) { control_[1] = on; }
  bool child_force_expand_width() const { return expand_[0]; }
  void set_child_force_expand_width(bool on) { expand_[0] = on; }
  bool child_force_expand_height() const { return expand_[1]; }
  void set_child_force_expand_height(bool on) { expand_[1] = on; }

  // Places the children now.
  void set_layout();
  void late_update() override { set_layout(); }

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

 private:
  bool vertical_;
  RectOffset padding_;
  float spacing_ = 0;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  bool reverse_ = false;
  bool control_[2] = {false, false};
  bool expand_[2] = {false, false};
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

}  // namespace sprout::engine
