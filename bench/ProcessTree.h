#pragma once

// What a process and all its descendants use, read from /proc: the benchmarks measure the
// program with its web engine's processes, and the floors with theirs.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>

#include <unistd.h>

// The process and its descendants, the process first.
inline QList<int> ProcessTree(int root)
{
    QHash<int, QList<int>> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children[fields.at(1).toInt()].append(pid);
    }
    QList<int> tree{root};
    for (qsizetype i = 0; i < tree.size(); ++i)
        tree += children.value(tree.at(i));
    return tree;
}

// User and system CPU time of each process of the tree, in clock ticks.
inline QHash<int, qint64> CpuTicks(int root)
{
    QHash<int, qint64> ticks;
    for (const int pid : ProcessTree(root)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 14)
            ticks.insert(pid, fields.at(11).toLongLong() + fields.at(12).toLongLong());
    }
    return ticks;
}

// User and system CPU time the tree's living processes have used, in seconds.
inline double TreeCpuSeconds(int root)
{
    qint64 total = 0;
    const QHash<int, qint64> ticks = CpuTicks(root);
    for (const qint64 used : ticks)
        total += used;
    return double(total) / double(sysconf(_SC_CLK_TCK));
}

// The sum over the whole tree of the memory figures whose names start with one of `fields` in
// each process's smaps_rollup, in MiB.
inline double TreeMemoryMiB(int root, const QList<QByteArray> &fields)
{
    qint64 kib = 0;
    for (const int pid : ProcessTree(root)) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : rollup.readAll().split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && fields.contains(line.left(colon)))
                kib += line.mid(colon + 1).trimmed().split(' ').first().toLongLong();
        }
    }
    return double(kib) / 1024.0;
}

// Proportional set size of the whole tree, in MiB. Pages shared with processes outside the
// tree (libraries other programs map too) count in part, so it moves with what else runs.
inline double TreePssMiB(int root)
{
    return TreeMemoryMiB(root, {"Pss"});
}

// Memory of the tree's processes that no process outside the tree shares, in MiB: it does not
// move with what else runs.
inline double TreePrivateMiB(int root)
{
    return TreeMemoryMiB(root, {"Private_Clean", "Private_Dirty"});
}
