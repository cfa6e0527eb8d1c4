#pragma once

#include <QtGlobal>

#include <memory>

namespace ui {

// What the keyboard needs from the system itself, beyond Qt's key events:
// its filters of the system's messages, installed while this lives.
class NativeKeys {
  public:
    NativeKeys();
    ~NativeKeys();
    NativeKeys(const NativeKeys&) = delete;
    NativeKeys& operator=(const NativeKeys&) = delete;

    // For a close: the time of the Alt+F4 that made it, on the key events'
    // clock, once; 0 where the system does not tell, or for another close.
    quint64 takeCloseKeyTime();
    // Drops the keys typed before now that are not read yet.
    void dropKeysTypedBefore();

  private:
    struct Filters;
    std::unique_ptr<Filters> m_filters;
};

} // namespace ui
