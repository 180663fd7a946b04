#include "EngineHome.h"

#include <QDir>
#include <QFile>

EngineHome::EngineHome()
    : m_user(QProcessEnvironment::systemEnvironment()),
      m_folder(QDir(QDir::tempPath()).filePath(QStringLiteral("sifterra-engine-XXXXXX")))
{
}

EngineHome::~EngineHome()
{
    m_folder.remove();
}

void EngineHome::Enter()
{
    if (m_folder.isValid())
        qputenv("HOME", QFile::encodeName(m_folder.path()));
}
