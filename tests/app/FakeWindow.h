#pragma once
// A stand-in for a registered window or operation: records what the main
// window's commands ask of it, in place of the one registered (put back at
// its end).

#include <vector>

#include "app/WindowRegistry.h"

struct FakeWindow {
  explicit FakeWindow(const QString& name) : mName(name), mBefore(WindowRegistry::Registered(name)) {
    WindowRegistry::Register(name, [this](const WindowRequest& r) { requests.push_back(r); });
  }
  ~FakeWindow() {
    if (mBefore)
      WindowRegistry::Register(mName, mBefore);
    else
      WindowRegistry::Unregister(mName);
  }
  FakeWindow(const FakeWindow&) = delete;
  FakeWindow& operator=(const FakeWindow&) = delete;
  QString mName;
  WindowRegistry::Factory mBefore;
  std::vector<WindowRequest> requests;
};
