// Reads the loaded document for the hidden browser: its links and their search results when
// asked for (withLinks), and always its own address, its facts and when it began loading.
//
// Returns {links, results, address, facts, since}: links is [href, text, inHeading, result,
// href, ...] for the document's links in document order, stopping with a null entry at a link
// that cannot be read, where result is the number of the search result the link sits in, or -1;
// results is [text, link, at, text, ...] for each result: its text without its title, the number
// of the link whose text the title is (or -1), and where the title stood; facts are the signs of
// the engine's human check the document shows, or null when they could not be read.
//
// Runs in a script world of its own, so the page's scripts cannot change what it sees (though
// they can shape the document it reads). Everything it returns is cut short, so that a huge page
// cannot make the answer huge.
(function (withLinks) {
    const facts = function () {
        return {
            resultList: document.getElementById('b_results') !== null,
            captchaBox: document.querySelector('div.captcha') !== null,
            challengeWidget: document.getElementById('turnstile-widget') !== null
        };
    };
    const answer = function (links, results) {
        let read = null;
        try {
            read = facts();
        } catch (e) {
            // A document without the usual parts (an image, a feed) simply shows no signs.
        }
        return {links: links, results: results,
                address: String(document.location ? document.location.href : ''),
                facts: read, since: performance.timeOrigin};
    };
    if (!withLinks)
        return answer([], []);

    // The search result a link sits in: the engine's own result item, else the nearest list
    // item or article, with the numbers of its links.
    const resultElements = [];
    const resultLinks = [];
    const resultIndex = new Map();
    // A result hidden by the page's styles has no visible text: its text nodes stand in, a blank
    // between those of different blocks, so that a code and the word after it stay apart.
    const blocks = 'p, div, li, ul, ol, h1, h2, h3, h4, h5, h6, td, th, section, article, header, footer';
    const hiddenText = function (element) {
        const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
        let text = '';
        let block = null;
        for (let node = walker.nextNode(); node && text.length < 2000; node = walker.nextNode()) {
            const own = node.parentElement ? node.parentElement.closest(blocks) : null;
            text += (own !== block ? ' ' : '') + node.data;
            block = own;
        }
        return text;
    };
    const resultOf = function (link, number) {
        const result = link.closest('li.b_algo') || link.closest('li, article');
        if (!result)
            return -1;
        let index = resultIndex.get(result);
        if (index === undefined) {
            index = resultElements.length;
            resultElements.push(result);
            resultLinks.push([]);
            resultIndex.set(result, index);
        }
        resultLinks[index].push(number);
        return index;
    };
    const collapse = function (text) {
        return text.replace(/\s+/g, ' ').trim();
    };

    const out = [];
    const links = document.links;
    const count = links ? links.length : 0;
    for (let i = 0; i < count; ++i) {
        const link = links[i];
        const href = link ? link.href : null;
        let text = link ? link.innerText : null;
        if (typeof href !== 'string' || typeof text !== 'string') {
            out.push(null);
            break;
        }
        // A page can hide its results with styles: their visible text then reads empty, and
        // the text they hold stands in for it.
        if (text.trim() === '')
            text = String(link.textContent || '').replace(/\s+/g, ' ').trim();
        out.push(href, text, link.closest('h1, h2, h3, h4, h5, h6') !== null, resultOf(link, i));
    }

    // Each result's text, read once for all its links and cut short. Its title is the text of
    // one of its links, sent already: it goes without that text, with the link's number and
    // where the text stood.
    const results = [];
    for (let r = 0; r < resultElements.length; ++r) {
        let text = String(resultElements[r].innerText || '');
        if (text.trim() === '')
            text = hiddenText(resultElements[r]);
        text = collapse(text);
        let title = -1, at = 0, length = 0;
        for (const number of resultLinks[r]) {
            const own = collapse(out[4 * number + 1]);
            const found = own.length > length ? text.indexOf(own) : -1;
            if (found >= 0 && found < 400) {
                title = number;
                at = found;
                length = own.length;
            }
        }
        if (title < 0)
            results.push(text.slice(0, 400), -1, 0);
        else
            results.push(text.slice(0, at) + text.slice(at + length, Math.max(at + length, 400)), title, at);
    }
    return answer(out, results);
})
