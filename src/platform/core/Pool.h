// Pool: storage for objects of one type in chunks that never move, so addresses stay valid for an
// object's lifetime and objects created together sit together in memory (the frame loop walks them
// in creation order). Every slot carries a generation that changes when its object dies, which is
// what a Handle checks. There is one pool per type for the whole process (pool_for<T>()); pools are
// never freed, so a handle can be tested even after its engine is gone. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace tp {

class Pool;

// A slot's bookkeeping, at a fixed address for the process's lifetime. generation is odd while the
// slot holds a live object, even once the object is destroyed (or asked to be) and while free.
struct PoolSlot {
    uint32_t generation = 0;
    Pool* pool = nullptr;
    void* storage = nullptr;
    PoolSlot* next_free = nullptr;

    bool alive() const { return generation & 1u; }
    void mark_dead() {
        if (alive()) ++generation;
    }
};

// Base of every pooled type: knows its slot, for handles and for freeing.
class Pooled {
public:
    const PoolSlot* pool_slot() const { return pool_slot_; }

protected:
    Pooled() = default;
    ~Pooled() = default;
    void mark_dead() {
        if (pool_slot_) pool_slot_->mark_dead();
    }

private:
    friend class Pool;
    PoolSlot* pool_slot_ = nullptr;
};

class Pool {
public:
    Pool(size_t object_size, size_t object_align);
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    template <class T, class... Args>
    T* create(Args&&... args) {
        PoolSlot* slot = acquire();
        T* object;
        try {
            object = ::new (slot->storage) T(std::forward<Args>(args)...);
        } catch (...) {
            release(slot);
            throw;
        }
        static_cast<Pooled*>(object)->pool_slot_ = slot;
        ++slot->generation;  // odd: alive
        return object;
    }

    // After the object's destructor has run: the slot's storage is free for the next create.
    void release(PoolSlot* slot);

    size_t live() const { return live_; }

    // dynamic_cast from one of this pool's objects (seen as `from`, a pointer to one base) to the
    // type tagged to_type: every object of a pool has the same type, so the answer and its pointer
    // offset are worked out once (by probe) and kept.
    void* cast(void* from, const void* to_type, void* (*probe)(void* from));

private:
    PoolSlot* acquire();
    void grow();

    struct Chunk {
        std::byte* bytes = nullptr;
        std::unique_ptr<PoolSlot[]> slots;
        size_t count = 0;
    };
    size_t slot_size_;
    size_t align_;
    std::vector<Chunk> chunks_;
    PoolSlot* free_ = nullptr;
    size_t live_ = 0;
    struct Cast {
        const void* to_type;
        std::ptrdiff_t offset;  // kNotA: not that type
    };
    static constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;
    std::vector<Cast> casts_;
};

// One address per type, to key cast answers.
template <class T>
inline constexpr char type_tag = 0;

template <class T>
Pool& pool_for() {
    // Never freed: handles may be tested during static destruction.
    static Pool* pool = new Pool(sizeof(T), alignof(T));
    return *pool;
}

// Deleter for pooled objects owned by std::unique_ptr: destroys (through a virtual destructor where
// T has one) and gives the slot back.
template <class T>
struct PoolDelete {
    void operator()(T* object) const noexcept {
        PoolSlot* slot = const_cast<PoolSlot*>(static_cast<const Pooled*>(object)->pool_slot());
        object->~T();
        slot->pool->release(slot);
    }
};

template <class T>
using Owned = std::unique_ptr<T, PoolDelete<T>>;

}  // namespace tp
