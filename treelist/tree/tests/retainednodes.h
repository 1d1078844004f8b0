#pragma once
// Nodes whose memory outlives them. A deleted node's bytes are filled with a
// pattern and kept until the end of the test, so a test can tell in any build
// (not only under a sanitizer) whether the control wrote into a node after
// deleting it; the node pool and the C heap would hide such a write or turn
// it into a crash much later.
//
//   class Node : public TRetainedNode<TuxTreeListTextNode> { using ...::TRetainedNode; };
//   ... CreateNode() override { return new Node(this); }
//   ... delete nodes, relayout ...
//   EXPECT_EQ(TNodeGraveyard::Touched(), 0);
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

class TNodeGraveyard
{
public:
    static constexpr unsigned char kPattern = 0xA5;

    static void Bury(void *p, size_t size)
    {
        std::memset(p, kPattern, size);
        graves().push_back({p, size});
    }
    // Deleted nodes so far.
    static int Count() { return int(graves().size()); }
    // Deleted nodes whose bytes changed after their deletion.
    static int Touched()
    {
        int n = 0;
        for (const auto &[p, size] : graves()) {
            const auto *bytes = static_cast<const unsigned char *>(p);
            for (size_t i = 0; i < size; ++i)
                if (bytes[i] != kPattern) {
                    ++n;
                    break;
                }
        }
        return n;
    }
    // Frees the kept memory (at the end of a test, once no control is left).
    static void Release()
    {
        for (const auto &[p, size] : graves())
            ::operator delete(p);
        graves().clear();
    }

private:
    static std::vector<std::pair<void *, size_t>> &graves()
    {
        static std::vector<std::pair<void *, size_t>> list;
        return list;
    }
};

// A node class whose deleted objects go to the graveyard instead of the pool.
template <typename Base> class TRetainedNode : public Base
{
public:
    using Base::Base;
    static void *operator new(size_t size) { return ::operator new(size); }
    static void operator delete(void *p, size_t size) { TNodeGraveyard::Bury(p, size); }
};
