// A live engine with a 1080 × 1920 canvas in the entry scene, for the UI framework's tests.
#pragma once

#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/SceneFixture.h"
#include "platform/scene/Ui.h"

namespace rb::test {

class UiFixture : public SceneFixture {
 protected:
  void SetUp() override {
    Time::reset();
    Screen::set(1080, 1920);
    SceneFixture::SetUp();
    canvasNode = entry->createNode("Canvas");
    canvas = canvasNode->addComponent<Canvas>();
  }
  void TearDown() override {
    SceneFixture::TearDown();
    Time::reset();
  }
  Node* rectNode(Node* parent, const char* name, Vec2 size = {100, 100}) {
    Node* n = parent->createChild(name);
    n->addComponent<RectTransform>()->sizeDelta = size;
    return n;
  }
  Node* canvasNode = nullptr;
  Canvas* canvas = nullptr;
};

}  // namespace rb::test
