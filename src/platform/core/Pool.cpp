/*
 * Hands out fixed-size slots from chunks and takes them back through a linked free list. The
 * bookkeeping of a slot lives in an array apart from its storage, so its generation stays readable
 * after the object is gone. create() calls acquire() and then constructs; release() expects the
 * destructor to have run already.
 */
#include "platform/core/Pool.h"

#include <algorithm>
#include <cassert>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A freed slot is poisoned, so a dangling pointer into a pool still fails under AddressSanitizer.
#define TP_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TP_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define TP_POISON(p, n) ((void)(p), (void)(n))
#define TP_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace tp {

namespace {
constexpr size_t kFirstChunkSlots = 16;
constexpr size_t kMaxChunkBytes = 64 * 1024;  // chunks double up to this, then stay
}  // namespace

// The size is rounded up to a multiple of the alignment, so each slot in a chunk is aligned: 20
// bytes at alignment 8 take 24.
Pool::Pool(size_t object_size, size_t object_align)
    : slot_size_((object_size + object_align - 1) / object_align * object_align), align_(object_align) {}

Pool::~Pool() {
    for (Chunk& c : chunks_) {
        TP_UNPOISON(c.bytes, c.count * slot_size_);
        ::operator delete(c.bytes, std::align_val_t(align_));
    }
}

void Pool::grow() {
    size_t count = kFirstChunkSlots;
    // 64-byte slots go 16, 32 and so on up to 1024 per chunk. For 8192-byte slots the cap would be
    // 8, but the outer max keeps the count at 16.
    if (!chunks_.empty())
        count =
            std::max(chunks_.back().count, std::min(chunks_.back().count * 2, kMaxChunkBytes / slot_size_));
    Chunk chunk;
    chunk.bytes = static_cast<std::byte*>(::operator new(count* slot_size_, std::align_val_t(align_)));
    chunk.slots = std::make_unique<PoolSlot[]>(count);
    chunk.count = count;
    TP_POISON(chunk.bytes, count * slot_size_);
    // Linked so that the lowest address is handed out first: creation order is memory order.
    for (size_t i = count; i-- > 0;) {
        PoolSlot& s = chunk.slots[i];
        s.pool = this;
        s.storage = chunk.bytes + i * slot_size_;
        s.next_free = free_;
        free_ = &s;
    }
    chunks_.push_back(std::move(chunk));
}

PoolSlot* Pool::acquire() {
    if (!free_) grow();
    PoolSlot* slot = free_;
    free_ = slot->next_free;
    slot->next_free = nullptr;
    TP_UNPOISON(slot->storage, slot_size_);
    ++live_;
    return slot;
}

void Pool::release(PoolSlot* slot) {
    assert(slot->pool == this);
    // Does nothing when the generation is already even, as after a constructor that threw or an
    // earlier mark_dead().
    slot->mark_dead();
    TP_POISON(slot->storage, slot_size_);
    // The slot freed last is the next one handed out.
    slot->next_free = free_;
    free_ = slot;
    --live_;
}

void* Pool::cast(void* from, const void* to_type, void* (*probe)(void* from)) {
    auto* bytes = static_cast<std::byte*>(from);
    for (const Cast& c : casts_)
        if (c.to_type == to_type) return c.offset == kNotA ? nullptr : bytes + c.offset;
    void* to = probe(from);
    // A failed cast is remembered too, so probe runs once per target type.
    casts_.push_back({to_type, to ? static_cast<std::byte*>(to) - bytes : kNotA});
    return to;
}

}  // namespace tp
