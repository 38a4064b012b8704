// The small PC the program runs on: one object per run (or per test), reached through machine().
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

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
// Each keeps its block's address just before itself, so that the heap needs no table of its records.
namespace heap_record {
template <class T>
constexpr std::size_t HEADER = alignof(T) > sizeof(uint32_t) ? alignof(T) : sizeof(uint32_t);
template <class T>
uint32_t& addressOf(T* record) {
  return *reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(record) - HEADER<T>);
}
}  // namespace heap_record

template <class T>
T* allocate() {
  static_assert(T::GROESSE > 0 && alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  const uint32_t address = machine().heap.take(T::GROESSE);
  char* storage = nullptr;
  try {
    storage = static_cast<char*>(::operator new(heap_record::HEADER<T> + sizeof(T)));
    T* record = new (storage + heap_record::HEADER<T>) T();
    new (storage) uint32_t(address);
    return record;
  } catch (...) {
    ::operator delete(storage);
    machine().heap.giveBack(address, T::GROESSE);
    throw;
  }
}

template <class T>
void release(T*& record) {
  if (record == nullptr) return;
  machine().heap.giveBack(heap_record::addressOf(record), T::GROESSE);
  record->~T();
  ::operator delete(reinterpret_cast<char*>(record) - heap_record::HEADER<T>);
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
