// The small PC the program runs on: one object per run (or per test), reached through machine().
#pragma once

#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/graph.h"
#include "platform/heap.h"
#include "platform/host.h"
#include "platform/installation.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/overlay.h"
#include "platform/run_time.h"
#include "platform/text_memory.h"
#include "platform/video.h"

namespace quorb {

class Machine {
 public:
  explicit Machine(Host& host, uint32_t heapSize = Heap::DEFAULT_SIZE);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Host& host() { return host_; }
  DateTime now() { return host_.now(); }

  TextMemory screen;
  Video video{screen};
  Keyboard keyboard{*this};
  Mouse mouse;
  Console console{*this};
  DosFiles files;
  Installation installation;
  Heap heap;
  OverlayManager overlay;
  Graphics graphics;
  RunTime runTime;

 private:
  Host& host_;
  Machine* previous_;
};

// The machine of the running program. Exactly one exists while the program (or a test) runs.
Machine& machine();

// Records of the program are heap objects that also take their record size from the modelled heap.
template <class T>
T* allocate() {
  T* record = new T();
  try {
    machine().heap.take(record, T::GROESSE);
  } catch (...) {
    delete record;
    throw;
  }
  return record;
}

template <class T>
void release(T*& record) {
  if (record == nullptr) return;
  machine().heap.giveBack(record);
  delete record;
  record = nullptr;
}

// Frees a list linked through WEITER, iteratively, and empties its head.
template <class T>
void releaseList(T*& head) {
  while (head != nullptr) {
    T* next = head->WEITER;
    release(head);
    head = next;
  }
}

}  // namespace quorb
