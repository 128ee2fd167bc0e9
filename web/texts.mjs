// The page's texts in its two languages. The Chinese file and count headings
// are the dialog's own words for its opened-file and count lines. The
// English sentences about a file and a body are the command line's own
// (output/file_records.cpp, output/summary_records.cpp), the Chinese say
// the same.

// Seconds as the command line's progress line writes them: 0:20, 1:02:03.
export function duration(seconds) {
  const whole = Math.max(0, Math.floor(seconds));
  const two = (n) => String(n).padStart(2, '0');
  const [hours, minutes] = [Math.floor(whole / 3600), Math.floor(whole / 60) % 60];
  return hours > 0 ? `${hours}:${two(minutes)}:${two(whole % 60)}` : `${minutes}:${two(whole % 60)}`;
}

// How long before `now` a date `seconds` before it was, in whole units:
// { unit: 'today' | 'days' | 'months' | 'years' | 'future', n }. A date
// without an offset is the camera's clock, which may be a day off either way.
export function howLongAgo(seconds) {
  const days = Math.floor(seconds / 86400);
  if (days < -1) return { unit: 'future', n: 0 };
  if (days < 1) return { unit: 'today', n: 0 };
  if (days < 60) return { unit: 'days', n: days };
  if (days < 730) return { unit: 'months', n: Math.floor(days / 30.44) };
  return { unit: 'years', n: Math.floor(days / 365.25) };
}

const plural = (n, one, many) => `${n} ${n === 1 ? one : many}`;

// The formats whose count the core does not read, as the line for a person
// names them (examine/structure/structure.cpp), in Chinese.
const FORMATS_ZH = {
  'a Canon CRW raw file': 'Canon CRW 原始文件',
  'a Minolta MRW raw file': 'Minolta MRW 原始文件',
  'a Sigma X3F raw file': 'Sigma X3F 原始文件',
  'a GIF image': 'GIF 图像',
  'a Photoshop document': 'Photoshop 文档',
  'an AVI movie': 'AVI 视频',
  'a QuickTime movie': 'QuickTime 视频',
  'a QuickTime or MP4 movie': 'QuickTime 或 MP4 视频',
};

export const TEXTS = {
  en: {
    title: 'Pelquaro: shutter counts',
    intro: 'Pick photos or a whole folder, or drop them on this page, to see how many times each camera\u2019s shutter was released, as the camera recorded it in the file.',
    privacy: 'Your files never leave this computer: this page reads them here, in your browser, and sends nothing anywhere.',
    buyers: 'Buying a used camera? Take a new photo with it and open the camera\u2019s own file, from its card. A copy sent through a chat app has lost these data, unless it was sent as a file or as the original image (原图).',
    language: 'Language',
    pickFiles: 'Photos',
    pickFolder: 'A folder',
    drop: 'Or drop photos or folders here',
    save: 'Save the table as CSV',
    saveJson: 'Save the table as JSON',
    saveSummaryCsv: 'Save the summary as CSV',
    saveSummaryJson: 'Save the summary as JSON',
    results: 'Files',
    bodies: 'Camera bodies',
    columns: ['Shutter count', 'Mechanical shutter count', 'File', 'Camera', 'Serial number', 'Date taken',
      'What the count counts, or why there is none'],
    // The count column where there is no count, as the command line's.
    countWords: { 'no-count': 'no count', empty: 'empty', 'cannot-open': 'cannot open', error: 'not read' },
    mechanicalMark: 'mechanical shutter',
    notRead: 'the page could not read this file to its end',
    cameraUnknown: 'camera unknown',
    serialUnknown: 'unknown',
    dateUnknown: 'date unknown',
    imageCount: 'image count, can reset',
    // What may make a count wrong, by its code (the JSON line's "caveats"),
    // and why there is no count (its "no_count").
    caveats: {
      'includes-electronic': () => 'counts electronic-shutter releases too',
      'mechanical-only': () => 'counts mechanical-shutter releases only',
      'resets-on-firmware': () => 'a firmware update may set it back to 0',
      'may-reset-in-service': () => 'a service may set it back',
      'usb-counter-lags': () => 'the body\u2019s counter changes only after it is switched off and on',
      edited: ({ editor }) => `${editor ? `edited with ${editor}` : 'edited by a program'}: the count is the camera\u2019s unless a program changed it`,
      'note-moved': () => 'a program moved the maker note; the count was read by the note\u2019s own rules',
      'dng-copy': ({ original }) => `read from a DNG\u2019s copy of the camera\u2019s maker note${original ? ` (from ${original})` : ''}`,
    },
    reasons: {
      edited: ({ editor }) => `${editor ? `edited with ${editor}, which` : 'edited by a program that'} dropped the camera\u2019s maker note (where the count is kept): read the original file from the card`,
      'no-maker-note': () => 'the file holds no maker note, where a camera keeps its count',
      'body-records-none': ({ usb }) => (usb === true ? 'this body writes no count into its files, but tells it over USB: pelquaro --camera'
        : usb === false ? 'this body writes no count into its files, and none can be read over USB'
          : 'this body writes no count into its files'),
      'maker-records-none': () => 'this maker\u2019s bodies write no count into their files',
      damaged: () => 'damaged: the maker note (where the count is kept) cannot be read',
      'cipher-keys-doubtful': () => 'count not read: cipher keys doubtful',
      'recorded-zero': () => 'the count recorded is 0, which no photo can have: no count',
      'recorded-unset': () => 'the count\u2019s field is unset (all ones): no count',
      'format-not-read': ({ format }) => `${format ?? 'a format'}: its count is not read`,
      'not-a-photo': () => 'not a photo',
    },
    // A body's card.
    card: {
      serial: 'Serial number',
      count: 'Shutter count',
      mechanicalOnly: 'Mechanical shutter count',
      mechanical: 'Mechanical shutter',
      counts: 'Counts',
      what: {
        releases: 'shutter releases',
        electronic: 'every release, electronic-shutter releases too',
        mechanical: 'mechanical-shutter releases only',
        images: 'images, can reset',
        imagesOnFirmware: 'images, can reset: a firmware update may set it back to 0',
      },
      newest: 'Newest photo',
      ago: { today: () => 'today', days: (n) => `${plural(n, 'day', 'days')} ago`, months: (n) => `${plural(n, 'month', 'months')} ago`,
        years: (n) => `${plural(n, 'year', 'years')} ago`, future: () => 'later than today: is the camera\u2019s clock right?' },
      dated: (date, ago) => `${date}, ${ago}`,
      earliest: 'Earliest',
      // The earliest count, and the releases per day since where they are known.
      earliestCount: (count, date, perDay) => `${count} on ${date}${perDay === null ? '' : `; ${perDay} per day`}`,
      files: 'Files',
      filesCounted: (files, counted) => `${plural(files, 'file', 'files')}, ${counted} with a count`,
      firmware: 'Firmware',
      ofFiles: (n, files) => ` (${n} of ${files} files)`,
      chart: (n, from, to) => `Shutter count against date taken: ${n} photos, ${from} to ${to}`,
      point: (count, date, path) => `${count}, ${date}: ${path}`,
    },
    // What the files say that one body's use cannot explain (--summary --json's "flags").
    flags: {
      file: ({ path, count, taken, firmware }, withFirmware) => `${count} in ${path} (${taken}${withFirmware
        ? `, ${firmware ? `firmware ${firmware}` : 'firmware unknown'}` : ''})`,
      count_down: (earlier, later) => `Count went down: ${earlier}, later ${later}`,
      too_fast: (earlier, later, bound) => `Count rose faster than any camera releases (${bound} a second): ${earlier} to ${later}`,
      serial_on_other_models: (models) => `The same serial number on ${models.join(', ')}`,
    },
    // The bodies without a count, per maker, as the command line's summary closes.
    uncounted: (n) => `No count in the files of ${plural(n, 'body', 'bodies')}`,
    uncountedColumns: ['Maker', 'Bodies', 'Files', 'Why there is no count (files)'],
    makerUnknown: 'maker unknown',
    reasonWords: {
      edited: 'edited', 'no-maker-note': 'no maker note', 'body-records-none': 'body writes none',
      'maker-records-none': 'maker writes none', damaged: 'damaged', 'cipher-keys-doubtful': 'cipher keys doubtful',
      'recorded-zero': 'recorded 0', 'recorded-unset': 'field never written', 'format-not-read': 'format not read',
      'not-a-photo': 'not a photo',
    },
    reasonCount: (n, words) => `${n} ${words}`,
    reasonList: (parts) => parts.join(', '),
    overUsb: (n, of) => (n === of ? (n === 1 ? '(this body tells its count over USB)' : '(these bodies tell their count over USB)')
      : `(${n} of these bodies ${n === 1 ? 'tells its' : 'tell their'} count over USB)`),
    // The files that are not photos, as the command line's closing line says.
    notPhotosTitle: 'Not photos',
    notPhotos: (n, kinds) => `${n} ${n === 1 ? 'file was not a photo' : 'files were not photos'}: ${kinds.join(', ')}`,
    kind: (n, kind) => `${n} ${kind}`,
    kindsMore: (n) => `${n} more`,
    loading: 'Loading\u2026',
    ready: 'Ready.',
    running: (done, total, rate, left) => (rate === null ? `${done} of ${total} files read\u2026`
      : `${done} of ${total} files read, ${rate} files/s, ${duration(left)} left\u2026`),
    done: (total, counted) => `${total} ${total === 1 ? 'file' : 'files'} read, ${counted} with a shutter count.`,
    error: (message) => `The page could not start its reader: ${message}`,
    stopped: (message) => `The page's reader stopped: ${message}`,
    progress: 'Progress',
    notices: 'Third-party licences',
  },
  zh: {
    title: 'Pelquaro：快门使用次数',
    intro: '选择照片或整个文件夹，或将它们拖放到本页，即可查看每台相机在文件中记录的快门使用次数。',
    privacy: '您的文件不会离开这台电脑：本页在您的浏览器中就地读取文件，不向任何地方发送任何内容。',
    buyers: '要买二手相机？请用这台机身新拍一张照片，并打开相机自己的文件（直接从存储卡读取）。经聊天软件发送的副本已丢失这些数据，除非是以文件或“原图”发送的。',
    language: '语言',
    pickFiles: '照片',
    pickFolder: '文件夹',
    drop: '或将照片或文件夹拖放到这里',
    save: '将表格保存为 CSV',
    saveJson: '将表格保存为 JSON',
    saveSummaryCsv: '将汇总保存为 CSV',
    saveSummaryJson: '将汇总保存为 JSON',
    results: '文件',
    bodies: '相机机身',
    columns: ['快门使用次数', '机械快门次数', '已打开文件', '相机', '序列号', '拍摄日期', '次数计的是什么，或为何没有次数'],
    countWords: { 'no-count': '无次数', empty: '空文件', 'cannot-open': '无法打开文件', error: '未读完' },
    mechanicalMark: '机械快门',
    notRead: '本页未能将此文件读到结尾',
    cameraUnknown: '相机未知',
    serialUnknown: '未知',
    dateUnknown: '日期未知',
    imageCount: '图像计数，可能归零',
    caveats: {
      'includes-electronic': () => '也计入电子快门的释放',
      'mechanical-only': () => '只计机械快门的释放',
      'resets-on-firmware': () => '固件更新可能使它归零',
      'may-reset-in-service': () => '维修可能使它重置',
      'usb-counter-lags': () => '机身的计数器要关机再开机后才会更新',
      edited: ({ editor }) => `${editor ? `经 ${editor} 编辑过` : '经某个程序编辑过'}：除非有程序改动过，次数仍是相机记录的`,
      'note-moved': () => '某个程序移动了厂商注释；次数是按注释自身的规则读出的',
      'dng-copy': ({ original }) => `读自 DNG 文件中相机厂商注释的副本${original ? `（源自 ${original}）` : ''}`,
    },
    reasons: {
      edited: ({ editor }) => `${editor ? `经 ${editor} 编辑过，它` : '经某个程序编辑过，它'}删除了相机的厂商注释（快门次数就记在其中）：请从存储卡读取原始文件`,
      'no-maker-note': () => '文件中没有厂商注释，而相机把快门次数记在其中',
      'body-records-none': ({ usb }) => (usb === true ? '这款机身不把快门次数写入文件，但可以通过 USB 读取：pelquaro --camera'
        : usb === false ? '这款机身不把快门次数写入文件，也无法通过 USB 读取'
          : '这款机身不把快门次数写入文件'),
      'maker-records-none': () => '这个品牌的机身都不把快门次数写入文件',
      damaged: () => '已损坏：无法读取厂商注释（快门次数记在其中）',
      'cipher-keys-doubtful': () => '未读取次数：解密密钥可疑',
      'recorded-zero': () => '记录的次数为 0，而任何照片都不可能是 0：没有次数',
      'recorded-unset': () => '次数字段从未写入（全为 1）：没有次数',
      'format-not-read': ({ format }) => `${FORMATS_ZH[format] ?? format ?? '这种格式'}：不读取其中的次数`,
      'not-a-photo': () => '不是照片',
    },
    card: {
      serial: '序列号',
      count: '快门使用次数',
      mechanicalOnly: '机械快门次数',
      mechanical: '机械快门',
      counts: '计数对象',
      what: {
        releases: '快门释放',
        electronic: '所有释放，也计入电子快门',
        mechanical: '只计机械快门的释放',
        images: '图像数，可能归零',
        imagesOnFirmware: '图像数，可能归零：固件更新可能使它归零',
      },
      newest: '最新照片',
      ago: { today: () => '今天', days: (n) => `${n} 天前`, months: (n) => `${n} 个月前`, years: (n) => `${n} 年前`,
        future: () => '晚于今天：相机的时钟是否准确？' },
      dated: (date, ago) => `${date}，${ago}`,
      earliest: '最早',
      earliestCount: (count, date, perDay) => `${date}：${count}${perDay === null ? '' : `；每天 ${perDay} 次`}`,
      files: '文件',
      filesCounted: (files, counted) => `${files} 个文件，其中 ${counted} 个有次数`,
      firmware: '固件',
      ofFiles: (n, files) => `（${files} 个文件中的 ${n} 个）`,
      chart: (n, from, to) => `快门使用次数随拍摄日期的变化：${n} 张照片，${from} 至 ${to}`,
      point: (count, date, path) => `${count}，${date}：${path}`,
    },
    flags: {
      file: ({ path, count, taken, firmware }, withFirmware) => `${path} 中的 ${count}（${taken}${withFirmware
        ? `，${firmware ? `固件 ${firmware}` : '固件未知'}` : ''}）`,
      count_down: (earlier, later) => `次数不升反降：${earlier}，较晚的 ${later}`,
      too_fast: (earlier, later, bound) => `次数增长快于任何相机的连拍（每秒 ${bound} 张）：${earlier} 到 ${later}`,
      serial_on_other_models: (models) => `同一序列号也出现在：${models.join('、')}`,
    },
    uncounted: (n) => `${n} 台机身的文件中没有次数`,
    uncountedColumns: ['品牌', '机身', '文件数', '为何没有次数（文件数）'],
    makerUnknown: '品牌未知',
    reasonWords: {
      edited: '已编辑', 'no-maker-note': '无厂商注释', 'body-records-none': '机身不写入',
      'maker-records-none': '品牌不写入', damaged: '已损坏', 'cipher-keys-doubtful': '密钥可疑',
      'recorded-zero': '记录为 0', 'recorded-unset': '字段从未写入', 'format-not-read': '格式未读取',
      'not-a-photo': '不是照片',
    },
    reasonCount: (n, words) => `${n} 个${words}`,
    reasonList: (parts) => parts.join('、'),
    overUsb: (n, of) => (n === of ? '（可通过 USB 读取次数）' : `（其中 ${n} 台可通过 USB 读取次数）`),
    notPhotosTitle: '不是照片的文件',
    notPhotos: (n, kinds) => `${n} 个文件不是照片：${kinds.join('、')}`,
    kind: (n, kind) => `${n} 个${{ 'with no extension': '无扩展名', other: '其他' }[kind] ?? ` ${kind}`}`,
    kindsMore: (n) => `另有 ${n} 个`,
    loading: '正在加载\u2026',
    ready: '就绪。',
    running: (done, total, rate, left) => (rate === null ? `已读取 ${done} 个文件，共 ${total} 个\u2026`
      : `已读取 ${done} 个文件，共 ${total} 个，每秒 ${rate} 个，剩余时间 ${duration(left)}\u2026`),
    done: (total, counted) => `已读取 ${total} 个文件，其中 ${counted} 个有快门使用次数。`,
    error: (message) => `本页无法启动读取程序：${message}`,
    stopped: (message) => `本页的读取程序已停止：${message}`,
    progress: '进度',
    notices: '第三方软件许可证',
  },
};

// The language the browser asks for, as one of ours.
export function pickLanguage(languages) {
  for (const tag of languages) {
    if (/^zh\b/i.test(tag)) return 'zh';
    if (/^en\b/i.test(tag)) return 'en';
  }
  return 'en';
}
