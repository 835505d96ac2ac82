// The exchange sort of the ordering step, computed fast.
//
// The sort itself: for i from the first entry to the last, and for j from
// i + 1 to the last, swap entries i and j when the key of i is greater than
// the key of j.  Its result is sorted by key, but it is not stable, and the
// order in which equal keys come out decides which duplicate part is used,
// so that order has to be reproduced exactly.  Done as written it costs
// n * n / 2 comparisons, too slow for thousands of articles.
//
// How equal keys come out.  Take one key v, let its entries be the V
// entries and those with smaller keys the L entries.  Pass i moves an entry
// only along its chain of new minima: the entry at i, then each later entry
// that is smaller than the one before it; each goes to the place of the
// next, and the last (the first entry of the smallest key) to place i.
// Larger keys never decide whether a V or an L entry is on the chain, and
// they move only among themselves and into places that V and L entries
// left, so the relative order of the V and L entries is what the sort of
// those entries alone would give.  Among them, while L entries remain:
// - if the first is an L entry, the chain holds L entries only; the V
//   entries keep their places;
// - if the first is a V entry, it is the only V entry on the chain (the
//   rest are smaller), and it takes the place of the first L entry: the
//   run of V entries in front of that L entry turns by one, its first
//   entry going last.
// Either way the pass uses up the first L entry.  So, reading the V and L
// entries in their first order: each V entry joins the end of a queue, and
// each L entry turns the queue by one (its front to its back); once all L
// entries are read, the queue is the order in which the V entries come out.
// The number of L entries between two V entries is a count over positions,
// kept in a Fenwick tree while the keys are taken in ascending order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <numeric>
#include <span>
#include <vector>

namespace zorv {

// Sorts `items` exactly as the exchange sort by `key(item)` does.  `key`
// returns something with == and < (a std::string compares bytes as
// unsigned values, as the platform string comparison does).
template <class T, class Key>
void exchangesort(std::span<T> items, Key key) {
    const std::size_t n = items.size();
    if (n < 2) return;

    std::vector<std::uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    // Stable, so that the entries of one key stand in their first order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return key(items[a]) < key(items[b]); });

    // Fenwick tree over positions: which entries of smaller keys stand
    // before a position.
    std::vector<std::uint32_t> tree(n + 1, 0);
    auto before = [&](std::uint32_t pos) {
        std::size_t sum = 0;
        for (std::size_t k = pos; k > 0; k -= k & (~k + 1)) sum += tree[k];
        return sum;
    };
    auto mark = [&](std::uint32_t pos) {
        for (std::size_t k = pos + 1; k <= n; k += k & (~k + 1)) ++tree[k];
    };

    std::vector<T> out;
    out.reserve(n);
    std::deque<std::uint32_t> queue;
    std::size_t smaller = 0;
    for (std::size_t g = 0; g < n;) {
        std::size_t h = g + 1;
        while (h < n && key(items[order[h]]) == key(items[order[g]])) ++h;
        if (h - g == 1) {
            out.push_back(items[order[g]]);
        } else {
            queue.clear();
            for (std::size_t t = g; t < h; ++t) {
                queue.push_back(order[t]);
                const std::size_t upto = t + 1 < h ? before(order[t + 1]) : smaller;
                std::size_t turns = (upto - before(order[t])) % queue.size();
                // Turning by k is turning back by size - k: take the shorter way.
                if (turns <= queue.size() / 2) {
                    for (; turns > 0; --turns) {
                        queue.push_back(queue.front());
                        queue.pop_front();
                    }
                } else {
                    for (turns = queue.size() - turns; turns > 0; --turns) {
                        queue.push_front(queue.back());
                        queue.pop_back();
                    }
                }
            }
            for (std::uint32_t pos : queue) out.push_back(items[pos]);
        }
        for (std::size_t t = g; t < h; ++t) mark(order[t]);
        smaller += h - g;
        g = h;
    }
    std::copy(out.begin(), out.end(), items.begin());
}

}  // namespace zorv
