// Observes the heap while a reader runs: the largest single request and the
// sum of all requests. Refusing a hostile file is only half the job; it must
// be refused before anything of the claimed size is asked for.
#pragma once
#include <cstddef>
#include <cstdint>

namespace limits_test {

class AllocationWatch {
public:
    AllocationWatch();   // starts observing
    ~AllocationWatch();  // stops
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    // False where the heap cannot be observed (then both figures stay 0).
    static bool Available();
    uint64_t Largest() const;
    uint64_t Total() const;
};

}  // namespace limits_test
