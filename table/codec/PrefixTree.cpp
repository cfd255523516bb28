#include "codec/PrefixTree.h"

#include <algorithm>

namespace table {

PrefixTree::PrefixTree() : m_nodes(1)
{
    m_root.fill(None);
}

PrefixTree::PrefixTree(std::vector<std::pair<std::string_view, std::uint32_t>> strings) : PrefixTree()
{
    std::erase_if(strings, [](const auto &s) { return s.first.empty(); });
    std::ranges::sort(strings);
    // Each node is the strings of a range that share its first `depth`
    // bytes; its children are made together, so that its edges lie side by
    // side. A stack rather than recursion: a string may be long.
    struct Pending
    {
        Node node;
        std::size_t first, last, depth;
    };
    std::vector<Pending> pending{{Root, 0, strings.size(), 0}};
    std::vector<std::pair<unsigned char, std::size_t>> starts;   // a child's byte and first string
    while (!pending.empty()) {
        auto [node, first, last, depth] = pending.back();
        pending.pop_back();
        if (first < last && strings[first].first.size() == depth)
            m_nodes[node].value = strings[first++].second;   // a string sorts before those it starts
        starts.clear();
        for (std::size_t i = first; i < last; ++i) {
            const auto byte = static_cast<unsigned char>(strings[i].first[depth]);
            if (starts.empty() || starts.back().first != byte)
                starts.emplace_back(byte, i);
        }
        const auto firstChild = static_cast<Node>(m_nodes.size());
        m_nodes.resize(m_nodes.size() + starts.size());
        NodeData &data = m_nodes[node];
        data.edges = static_cast<std::uint32_t>(starts.size());
        if (node == Root) {
            for (std::size_t c = 0; c < starts.size(); ++c)
                m_root[starts[c].first] = firstChild + Node(c);
        } else if (data.edges > SparseEdges) {
            data.firstEdge = static_cast<std::uint32_t>(m_dense.size());
            m_dense.resize(m_dense.size() + 256, None);
            for (std::size_t c = 0; c < starts.size(); ++c)
                m_dense[data.firstEdge + starts[c].first] = firstChild + Node(c);
        } else {
            data.firstEdge = static_cast<std::uint32_t>(m_edgeBytes.size());
            for (std::size_t c = 0; c < starts.size(); ++c) {
                m_edgeBytes.push_back(starts[c].first);
                m_edgeNodes.push_back(firstChild + Node(c));
            }
        }
        for (std::size_t c = 0; c < starts.size(); ++c)
            pending.push_back({firstChild + Node(c), starts[c].second,
                               c + 1 < starts.size() ? starts[c + 1].second : last, depth + 1});
    }
}

std::uint32_t PrefixTree::find(std::string_view s) const
{
    Node node = Root;
    for (const char c : s)
        if ((node = next(node, static_cast<unsigned char>(c))) == None)
            return None;
    return s.empty() ? None : m_nodes[node].value;
}

} // namespace table
