# `make package`: a Debian package of what `cmake --install` installs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sifterra)
set(CPACK_PACKAGE_VENDOR "Sifterra developers")
set(CPACK_PACKAGE_CONTACT "Sifterra developers <developers@sifterra.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://sifterra.example/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "finds public Baidu netdisk share links through Bing")
set(CPACK_PACKAGE_DESCRIPTION
"Sifterra takes a search term and, through a hidden web browser, asks
the Bing search engine for public share pages of the Baidu netdisk
(pan.baidu.com). It collects every share link on the result pages
together with its title, walks the further result pages at a pace that
suits the chosen network speed, and lists what it found. A double-click
opens a share in the usual web browser.

It keeps no files, settings or history.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from what the program links; Debian's symbols file of Qt WebEngine adds
# the package of the helper process that runs its pages. Not a library but needed all the same:
# the Chinese font that the window's design names (either WenQuanYi family fits both of its
# faces; Micro Hei is the first choice for the result list).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-zenhei | fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei")

include(CPack)
